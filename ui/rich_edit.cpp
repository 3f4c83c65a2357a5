#include "ui/rich_edit.h"

bool CRichEditCtrl::InitRichEdit2() {
    static const HMODULE library = LoadLibraryW(L"riched20.dll");  // kept for the whole run
    return library != nullptr;
}

bool CRichEditCtrl::Create(DWORD style, const RECT& rect, HWND parent, int id) {
    if (!InitRichEdit2() || !CreateControl(RICHEDIT_CLASSW, style, rect, parent, id)) {
        return false;
    }
    // Left at its default the control takes 32,767 characters and then
    // refuses more text without a word: a long history would stop growing.
    SendMessage(EM_EXLIMITTEXT, 0, kTextLimit);
    return true;
}
