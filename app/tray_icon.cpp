// The main window's notification-area icon and the commands that put the
// window away into it (the round minimise button, the system's minimise
// command, "No" to the close question) and bring it back.
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "res/resource.h"

#include <shellapi.h>

namespace {

const UINT kShowCommand = 1;

NOTIFYICONDATAW TrayIconRecord(HWND window) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);  // the whole record of the platform built for
    icon.hWnd = window;
    icon.uID = kTrayIconId;
    return icon;
}

}  // namespace

void CVeskDlg::HideToTray() {
    // Once the icon exists a further add fails and the icon stays as it is.
    NOTIFYICONDATAW icon = TrayIconRecord(m_hWnd);
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_TRAY_ICON;
    icon.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
    CopyToWideField(icon.szTip, sizeof(icon.szTip) / sizeof(icon.szTip[0]), "青岚");
    Shell_NotifyIconW(NIM_ADD, &icon);
    ShowWindow(SW_HIDE);
}

void CVeskDlg::ShowFromTray() {
    ShowWindow(SW_SHOWNORMAL);  // also restores a minimised window
    SetForegroundWindow(m_hWnd);
}

LRESULT CVeskDlg::OnSysCommand(WPARAM wParam, LPARAM) {
    if (wParam == SC_MINIMIZE) {
        HideToTray();
    }
    return Default();
}

LRESULT CVeskDlg::OnTrayIcon(WPARAM, LPARAM lParam) {
    if (lParam == WM_LBUTTONDOWN) {
        ShowFromTray();
    } else if (lParam == WM_RBUTTONDOWN) {
        POINT at;
        GetCursorPos(&at);
        HMENU menu = CreatePopupMenu();
        AppendMenuText(menu, MF_STRING, kShowCommand, "显示青岚");
        // The menu closes on a click elsewhere only when its owner is in front.
        SetForegroundWindow(m_hWnd);
        const UINT chosen = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0,
                                           m_hWnd, nullptr);
        DestroyMenu(menu);
        if (chosen == kShowCommand) {
            ShowFromTray();
        }
    }
    return 0;
}

LRESULT CVeskDlg::OnDestroy(WPARAM, LPARAM) {
    Default();
    NOTIFYICONDATAW icon = TrayIconRecord(m_hWnd);
    Shell_NotifyIconW(NIM_DELETE, &icon);  // fails harmlessly when it was never added
    return 0;
}

void CVeskDlg::OnClickMinimize() { HideToTray(); }

void CVeskDlg::OnClickClose() {
    if (MessageBoxText(m_hWnd, "确定关闭？点【否】最小化到托盘。", "关闭", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        HideToTray();
        return;
    }
    m_session.internetSession->Close();
    // Ends the modal run, which destroys the window and ends the program.
    EndDialog(IDCANCEL);
}
