/*
 * Each method is a single message to the control, which holds the handles; the class stores none.
 */
#pragma once
// A static control: text, icon or bitmap.
#include "ui/window.h"

class CStaticCtrl : public CWindow {
public:
    // Returns the icon it replaces.
    HICON SetIcon(HICON icon) {
        return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
    }
};
