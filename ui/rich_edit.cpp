#include "ui/rich_edit.h"

bool CRichEditCtrl::InitRichEdit2() {
    static const HMODULE library = LoadLibraryW(L"riched20.dll");  // kept for the whole run
    return library != nullptr;
}

bool CRichEditCtrl::Create(DWORD style, const RECT& rect, HWND parent, int id) {
    return InitRichEdit2() && CreateControl(RICHEDIT_CLASSW, style, rect, parent, id);
}
