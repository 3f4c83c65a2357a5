// trivial_dialog: the smallest Win32 dialog program, the yardstick of the
// start-up benchmark. It shows one modal dialog from an in-memory template
// with a title and one line of text, and ends when the dialog is closed.
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Appends a UTF-16 string (with its terminating zero) to a template.
void PutText(std::vector<WORD>& t, const wchar_t* text) {
    do {
        t.push_back(static_cast<WORD>(*text));
    } while (*text++ != L'\0');
}

void Align(std::vector<WORD>& t) {
    if (t.size() % 2 != 0) {
        t.push_back(0);
    }
}

std::vector<WORD> Template() {
    std::vector<WORD> t;
    DLGTEMPLATE head{};
    head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    head.cdit = 1;
    head.cx = 160;
    head.cy = 60;
    t.resize(sizeof head / sizeof(WORD));
    std::memcpy(t.data(), &head, sizeof head);
    t.push_back(0);  // no menu
    t.push_back(0);  // the standard dialog class
    PutText(t, L"Trivial dialog");
    t.push_back(8);
    PutText(t, L"MS Shell Dlg");
    Align(t);

    DLGITEMTEMPLATE item{};
    item.style = WS_CHILD | WS_VISIBLE | SS_CENTER;
    item.x = 10;
    item.y = 20;
    item.cx = 140;
    item.cy = 12;
    item.id = 1000;
    const std::size_t at = t.size();
    t.resize(at + sizeof item / sizeof(WORD));
    std::memcpy(t.data() + at, &item, sizeof item);
    t.push_back(0xFFFF);
    t.push_back(0x0082);  // static control
    PutText(t, L"Hello");
    t.push_back(0);  // no creation data
    return t;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    std::vector<WORD> dialog = Template();
    DialogBoxIndirectW(instance, reinterpret_cast<DLGTEMPLATE*>(dialog.data()), nullptr, DialogProc);
    return 0;
}
