#pragma once
// A Rich Edit 2.0 control ("RichEdit20A" of riched20.dll, loaded on first use).
#include "ui/window.h"

#include <richedit.h>

class CRichEditCtrl : public CWindow {
public:
    // Loads riched20.dll once per process; false if it cannot be loaded.
    static bool InitRichEdit2();

    bool Create(DWORD style, const RECT& rect, HWND parent, int id);
    void SetSel(long start, long end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
    void ReplaceSel(const std::string& text, bool canUndo) {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text.c_str()));
    }
    bool SetSelectionCharFormat(CHARFORMATA& format) {
        return SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)) != 0;
    }
    void LineScroll(int lines) { SendMessage(EM_LINESCROLL, 0, lines); }
};
