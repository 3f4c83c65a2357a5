// A chat window's own keys and the choices in its system menu: which Enter
// sends, and whether the contact is quiet. The choices are the user's, kept
// in the settings file; every chat window shows them as they are now.
#include "chat/chat_dlg.h"

#include "chat/chat_windows.h"
#include "files/user_choices.h"
#include "res/resource.h"
#include "ui/window_text.h"
#include "unread/chat_cycle.h"
#include "unread/unread_messages.h"

namespace {

// System-menu commands: below 0xF000, their low four bits free for the system's use.
const UINT kEnterSendsCommand = 0x0010;
const UINT kQuietCommand = 0x0020;

}  // namespace

bool CChatDlg::TakeShortcut(const MSG& message) {
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    const bool ctrl = CtrlHeld(), shift = ShiftHeld();
    const WPARAM key = message.wParam;
    if (m_findBar.IsOpen() && key == VK_ESCAPE) {
        CloseFind();  // the window stays; the next Esc closes it
        return true;
    }
    if (m_findBar.HasFocus() && key == VK_RETURN) {
        FindNext(!shift);
        return true;
    }
    if (ctrl && key == 'F') {
        OpenFind();
        return true;
    }
    if (ctrl && key == 'W') {
        DestroyWindow();  // this object is gone from here on
        return true;
    }
    if (ctrl && key == VK_TAB) {
        GoToNextChat(!shift);
        return true;
    }
    HWND input = GetDlgItem(IDC_CHAT_INPUT);
    if (key == VK_RETURN && message.hwnd == input) {
        const UserChoices defaults;
        if ((m_pChoices ? *m_pChoices : defaults).ReturnKeySends(ctrl, shift)) {
            OnSend();
        } else {
            ::SendMessageW(input, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
        }
        return true;
    }
    return false;
}

void CChatDlg::GoToNextChat(bool forward) {
    std::vector<std::string> open;
    for (const OpenChatWindow& window : OpenChatWindows()) {
        open.push_back(window.userName);
    }
    const UnreadMessages none;
    HWND next = FindChatWindow(NextChatToVisit(open, m_pUnread ? *m_pUnread : none, m_userName, forward));
    if (next != nullptr) {
        if (IsIconic(next)) {
            ::ShowWindow(next, SW_RESTORE);
        }
        SetForegroundWindow(next);
    }
}

void CChatDlg::AddChoicesToSystemMenu() {
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuText(menu, MF_STRING, kEnterSendsCommand, "按 Enter 键发送消息");
    AppendMenuText(menu, MF_STRING, kQuietCommand, "消息免打扰");
}

// The checks show the choices as they are now: another window may have changed them.
LRESULT CChatDlg::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(lParam) && m_pChoices) {
        HMENU menu = reinterpret_cast<HMENU>(wParam);
        CheckMenuItem(menu, kEnterSendsCommand, MF_BYCOMMAND | (m_pChoices->enterSends ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, kQuietCommand,
                      MF_BYCOMMAND | (m_pChoices->IsQuiet(m_contactKey) ? MF_CHECKED : MF_UNCHECKED));
    }
    return Default();
}

LRESULT CChatDlg::OnSysCommand(WPARAM wParam, LPARAM) {
    const UINT command = UINT(wParam & 0xFFF0);
    if (OnGroupNoticesCommand(command)) {
        return 0;
    }
    if ((command != kEnterSendsCommand && command != kQuietCommand) || !m_pChoices) {
        return Default();
    }
    if (command == kEnterSendsCommand) {
        m_pChoices->enterSends = !m_pChoices->enterSends;
    } else if (!m_pChoices->quiet.erase(m_contactKey)) {
        m_pChoices->quiet.insert(m_contactKey);
    }
    SaveUserChoices(*m_pChoices);  // a choice that cannot be kept still holds for this run
    return 0;
}
