// The main window opens the chat windows: for a double-clicked row, and for
// an incoming message whose sender has no open chat window. An open chat
// window is found by its contact's user name in the registry of open chat
// windows; the main window keeps no list of its own.
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "chat/chat_dlg.h"
#include "chat/chat_windows.h"
#include "contacts/row_model.h"

#include <memory>

HWND CVeskDlg::OpenChatWindow(int row) {
    // The window owns the object from here on and deletes it when it is gone.
    auto* chat = new CChatDlg;
    chat->m_pSession = &m_session;
    chat->m_contactKey = m_list.GetItemText(row, 1);
    chat->m_displayName = RowDisplayName(m_list.GetItemText(row, 0));
    chat->m_userName = m_list.GetItemText(row, 2);
    // A top-level window of its own: it stays when the main window is in the tray.
    if (!chat->Create(GetDesktopWindow())) {
        return nullptr;
    }
    chat->ShowWindow(SW_SHOW);
    return chat->GetSafeHwnd();
}

void CVeskDlg::OpenOrShowChatWindow(int row) {
    if (HWND open = FindChatWindow(m_list.GetItemText(row, 2))) {
        ::ShowWindow(open, SW_SHOWNORMAL);
        SetForegroundWindow(open);
    } else {
        OpenChatWindow(row);
    }
}

LRESULT CVeskDlg::OnDblclkContactList(NMHDR* header) {
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    if (row >= 0) {  // not below the last row
        OpenOrShowChatWindow(row);
    }
    return 0;
}

// Enter on a row that typing found.
LRESULT CVeskDlg::OnReturnContactList(NMHDR*) {
    const int row = int(m_list.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (row >= 0) {
        OpenOrShowChatWindow(row);
    }
    return 0;
}

LRESULT CVeskDlg::OnChatOpenIncoming(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
    // The sender found no window; one may have been opened from the list
    // since, and a contact has one window only.
    HWND chat = FindChatWindow(m_list.GetItemText(int(wParam), 2));
    if (chat == nullptr) {
        chat = OpenChatWindow(int(wParam));
    }
    if (chat != nullptr) {
        ::SendMessageA(chat, WM_CHAT_INCOMING, 0, reinterpret_cast<LPARAM>(message.release()));
    }
    return 0;
}
