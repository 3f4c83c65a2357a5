#pragma once
// A Unicode rich edit control; its texts are the program's text. It is
// Msftedit's ("RICHEDIT50W" of msftedit.dll) where that library loads: the
// system's newest rich edit, so emoji are drawn as well as the system's own
// rich edit draws them (colour where it does). It is asked for advanced
// typography, the one drawing option a windowed rich edit takes. Where
// msftedit.dll is missing it is Rich Edit 2.0 ("RichEdit20W" of
// riched20.dll), whose GDI drawing shows emoji as plain glyphs.
#include "ui/window.h"

#include <richedit.h>

class CRichEditCtrl : public CWindow {
public:
    // The characters a control created here takes (16 Mi).
    static constexpr LPARAM kTextLimit = 16 * 1024 * 1024;

    // Loads msftedit.dll, or riched20.dll where it cannot, once per process;
    // false if neither loads.
    static bool InitRichEdit();
    // The class the controls are created with (MSFTEDIT_CLASS or
    // RICHEDIT_CLASSW); null when no library loaded.
    static const wchar_t* ControlClass();

    bool Create(DWORD style, const RECT& rect, HWND parent, int id);
    // The typography options the control reports it uses (TO_* flags).
    LRESULT TypographyOptions() const { return SendMessage(EM_GETTYPOGRAPHYOPTIONS); }
    void SetSel(long start, long end) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
    void ReplaceSel(const std::string& text, bool canUndo) {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(Gb18030ToWide(text).c_str()));
    }
    // The length of the text in UTF-16 units, which the selection counts in.
    long TextLength() const { return long(SendMessage(WM_GETTEXTLENGTH)); }
    // Replaces the selection with an RTF document (text/rtf_document.h) in one
    // stream; false when the control refused it.
    bool ReplaceSelWithRtf(const std::string& rtf);
    // The selection as an RTF document, in one stream; empty when the control gave none.
    std::string SelectionAsRtf() const;
    bool SetSelectionCharFormat(CHARFORMATW& format) {
        return SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)) != 0;
    }
    void LineScroll(int lines) { SendMessage(EM_LINESCROLL, 0, lines); }
};
