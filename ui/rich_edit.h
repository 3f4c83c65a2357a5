#pragma once
// A Unicode Rich Edit 2.0 control ("RichEdit20W" of riched20.dll, loaded on
// first use); its texts are the program's text.
#include "ui/window.h"

#include <richedit.h>

class CRichEditCtrl : public CWindow {
public:
    // The characters a control created here takes (16 Mi).
    static constexpr LPARAM kTextLimit = 16 * 1024 * 1024;

    // Loads riched20.dll once per process; false if it cannot be loaded.
    static bool InitRichEdit2();

    bool Create(DWORD style, const RECT& rect, HWND parent, int id);
    void SetSel(long start, long end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
    void ReplaceSel(const std::string& text, bool canUndo) {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(Gb18030ToWide(text).c_str()));
    }
    // The length of the text in UTF-16 units, which the selection counts in.
    long TextLength() const { return long(SendMessage(WM_GETTEXTLENGTH)); }
    // Replaces the selection with `text` in `format`. Emoji go in with the
    // system's emoji font where it has one (text fonts draw them as boxes);
    // every other character keeps the format's face.
    void ReplaceSelInFormat(const std::string& text, CHARFORMATW format);
    bool SetSelectionCharFormat(CHARFORMATW& format) {
        return SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)) != 0;
    }
    void LineScroll(int lines) { SendMessage(EM_LINESCROLL, 0, lines); }
};
