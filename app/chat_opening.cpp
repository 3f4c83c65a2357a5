// The main window opens the chat windows: for a double-clicked row or Enter
// on the selected one, for an incoming message whose sender has no open chat
// window, and for the contact whose unread messages a click on the tray icon goes to. An open
// chat window is found by its contact's user name in the registry of open
// chat windows; the main window keeps no list of its own.
#include "app/chat_placement.h"
#include "app/message_delivery.h"
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "chat/chat_dlg.h"
#include "history/chat_history.h"
#include "chat/chat_send.h"
#include "chat/chat_windows.h"
#include "directory/row_model.h"

#include <memory>

std::string CVeskDlg::ContactKeyOfRow(int row) const { return m_list.GetItemText(row, 1); }

HWND CVeskDlg::OpenChatWindow(int row, bool activate) {
    // The window owns the object from here on and deletes it when it is gone.
    auto* chat = new CChatDlg;
    chat->m_pSession = &m_session;
    chat->m_pWorkers = &m_workers;
    chat->m_pUnread = &m_unread;
    chat->m_pChoices = &m_choices;
    chat->m_contactKey = ContactKeyOfRow(row);
    chat->m_displayName = RowDisplayName(m_list.GetItemText(row, 0));
    chat->m_userName = m_list.GetItemText(row, 2);
    chat->m_openInBackground = !activate;
    // A top-level window of its own: it stays when the main window is in the tray.
    if (!chat->Create(GetDesktopWindow())) {
        return nullptr;
    }
    PlaceChatWindow(chat->GetSafeHwnd());
    chat->ShowWindow(activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    return chat->GetSafeHwnd();
}

void CVeskDlg::PlaceChatWindow(HWND chat) {
    RECT rect;
    GetWindowRect(chat, &rect);  // centred by its template
    // The new window has registered itself already.
    if (m_lastChatPlace && OpenChatWindows().size() > 1) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoA(MonitorFromWindow(chat, MONITOR_DEFAULTTONEAREST), &monitor);
        const POINT place = NextChatWindowPlace(*m_lastChatPlace, rect, monitor.rcWork);
        SetWindowPos(chat, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_lastChatPlace = place;
    } else {
        m_lastChatPlace = POINT{rect.left, rect.top};
    }
}

void CVeskDlg::OpenOrShowChatWindow(int row) {
    if (HWND open = FindChatWindow(m_list.GetItemText(row, 2))) {
        ::ShowWindow(open, SW_SHOWNORMAL);
        SetForegroundWindow(open);
    } else {
        OpenChatWindow(row, true);
    }
}

void CVeskDlg::ShowChatWindowOf(const std::string& userName) {
    const int row = m_list.FindRowOfUserName(userName);
    if (row < 0) {
        m_unread.Read(userName);
        return;
    }
    OpenOrShowChatWindow(row);
}

void CVeskDlg::LetChatWindowsGo() {
    for (const auto& open : OpenChatWindows()) {
        if (auto* chat = dynamic_cast<CChatDlg*>(CWindow::FromHandle(open.window))) {
            chat->m_pUnread = nullptr;
            chat->m_pChoices = nullptr;
        }
    }
}

LRESULT CVeskDlg::OnDblclkContactList(NMHDR* header) {
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    if (row >= 0) {  // not below the last row
        OpenOrShowChatWindow(row);
    }
    return 0;
}

// Enter, whatever selected the row: a click, the arrow keys or typing.
void CVeskDlg::OnOK() {
    const int row = m_list.SelectedRow();
    if (row >= 0) {
        OpenOrShowChatWindow(row);
    }
}

LRESULT CVeskDlg::OnChatOpenIncoming(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
    // The sender found no window; one may have been opened from the list
    // since, and a contact has one window only.
    const int row = int(wParam);
    HWND chat = FindChatWindow(m_list.GetItemText(row, 2));
    if (chat == nullptr) {
        // The user is busy elsewhere: the window must not take the keyboard.
        chat = OpenChatWindow(row, false);
    }
    if (chat != nullptr &&
        ::SendMessageA(chat, WM_CHAT_INCOMING, 0, reinterpret_cast<LPARAM>(message.get())) == kMessageTaken) {
        message.release();  // the chat window's now
    } else {
        StoreUndelivered(*message, ContactKeyOfRow(row));  // no window could be opened
    }
    return kMessageTaken;
}

// A send whose chat window was closed before its answer came: an accepted
// message is stored all the same.
LRESULT CVeskDlg::OnChatSent(WPARAM, LPARAM lParam) {
    const auto& send = *reinterpret_cast<const ChatSend*>(lParam);
    if (send.accepted) {
        AppendChatHistory(send.contactKey, true, send.header, send.text);
    }
    return kChatSentHandled;
}
