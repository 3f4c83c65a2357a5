// The main window's notification-area icon and the commands that put the
// window away into it (the round minimise button, the system's minimise
// command, "No" to the close question) and bring it back. While messages
// are unread a click on the icon or its balloon goes to the chat of the
// contact that wrote first.
#include "app/vesk_dlg.h"
#include "app/window_messages.h"

#include <windowsx.h>

namespace {

const UINT kShowCommand = 1;
const UINT kExitCommand = 2;
const UINT kLogOutCommand = 3;
const UINT kHideTextCommand = 4;

}  // namespace

// The window has no taskbar button: without the icon nothing would bring it
// back, so it stays where it is.
bool CVeskDlg::HideToTray() {
    if (!m_tray.Add()) {
        return false;
    }
    ShowWindow(SW_HIDE);
    return true;
}

void CVeskDlg::ShowFromTray() {
    ShowWindow(SW_SHOWNORMAL);  // also restores a minimised window
    SetForegroundWindow(m_hWnd);
}

LRESULT CVeskDlg::OnSysCommand(WPARAM wParam, LPARAM) {
    if (wParam == SC_MINIMIZE && !HideToTray()) {
        return 0;  // not minimised either: a minimised window without a button is as lost
    }
    return Default();
}

// The shell started anew (Explorer restarted) with an empty notification
// area. A window hidden in the tray whose icon could not come back is shown.
LRESULT CVeskDlg::OnTaskbarCreated(WPARAM, LPARAM) {
    m_tray.OnShellRestarted();
    if (!m_tray.IsAdded() && m_bLoggedIn && !IsWindowVisible(m_hWnd)) {
        ShowFromTray();
    }
    return 0;
}

LRESULT CVeskDlg::OnTrayIcon(WPARAM, LPARAM lParam) {
    if (lParam == WM_LBUTTONDOWN || lParam == NIN_BALLOONUSERCLICK) {
        ShowFromTray();
        if (const UnreadContact* first = m_unread.First()) {
            ShowChatWindowOf(first->userName);
        }
    } else if (lParam == WM_RBUTTONDOWN) {
        POINT at;
        GetCursorPos(&at);
        ShowProgramMenu(at, true);
    }
    return 0;
}

// A right click on the top band (the list has menus of its own).
LRESULT CVeskDlg::OnContextMenu(WPARAM wParam, LPARAM lParam) {
    if (reinterpret_cast<HWND>(wParam) != m_hWnd) {
        return Default();
    }
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the window's corner
        RECT window;
        GetWindowRect(m_hWnd, &window);
        at = {window.left, window.top};
    }
    ShowProgramMenu(at, false);
    return 0;
}

void CVeskDlg::ShowProgramMenu(POINT at, bool withShow) {
    HMENU menu = CreatePopupMenu();
    if (withShow) {
        AppendMenuText(menu, MF_STRING, kShowCommand, "显示青岚");
    }
    AppendMenuText(menu, MF_STRING | (m_choices.hideNoticeText ? MF_CHECKED : MF_UNCHECKED), kHideTextCommand,
                   "通知中不显示消息内容");
    // Only a login that is there can be left.
    AppendMenuText(menu, MF_STRING | (m_bLoggedIn ? 0 : MF_GRAYED), kLogOutCommand, "退出登录");
    AppendMenuText(menu, MF_STRING, kExitCommand, "退出青岚");
    // The menu closes on a click elsewhere only when its owner is in front.
    SetForegroundWindow(m_hWnd);
    const UINT chosen =
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    if (chosen == kShowCommand) {
        ShowFromTray();
    } else if (chosen == kLogOutCommand) {
        OnLogOut();
    } else if (chosen == kExitCommand) {
        OnClickClose();
    } else if (chosen == kHideTextCommand) {
        m_choices.hideNoticeText = !m_choices.hideNoticeText;
        SaveUserChoices(m_choices);  // a choice that cannot be kept still holds for this run
    }
}

LRESULT CVeskDlg::OnDestroy(WPARAM, LPARAM) {
    Default();
    // Chat windows may outlive this window until the program ends: from here
    // on nothing they do touches the unread messages, the tray or the list.
    m_unread.SetListener(nullptr);
    LetChatWindowsGo();
    m_tray.Remove();
    return 0;
}

// Before a login the main window is out of sight and the login window is
// the program: its close (which it passes on here) ends it at once. Once
// logged in, a close of the main window (Alt+F4) asks as the close button does.
LRESULT CVeskDlg::OnClose(WPARAM, LPARAM) {
    if (m_bLoggedIn) {
        OnClickClose();
    } else {
        EndDialog(IDCANCEL);
    }
    return 0;
}

void CVeskDlg::OnClickMinimize() { HideToTray(); }

void CVeskDlg::OnClickClose() {
    if (MessageBoxText(m_hWnd, "确定关闭？点【否】最小化到托盘。", "关闭", MB_YESNO | MB_ICONQUESTION) == IDNO) {
        HideToTray();
        return;
    }
    // Ends the modal run, which destroys the window and ends the program
    // (StopWorkers, once the run has ended).
    EndDialog(IDCANCEL);
}
