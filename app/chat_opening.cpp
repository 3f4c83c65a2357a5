// The main window opens the chat windows: for a double-clicked row, and for
// an incoming message whose sender has no open chat window. A chat window is
// known by its title alone; the main window keeps no list of them.
#include "app/vesk_dlg.h"
#include "app/window_lookup.h"
#include "app/window_messages.h"
#include "chat/chat_dlg.h"
#include "contacts/row_model.h"

#include <memory>

HWND CVeskDlg::OpenChatWindow(int row) {
    // The window owns the object from here on and deletes it when it is gone.
    auto* chat = new CChatDlg;
    chat->m_pSession = &m_session;
    chat->m_contactKey = m_list.GetItemText(row, 1);
    chat->m_userName = m_list.GetItemText(row, 2);
    // A top-level window of its own: it stays when the main window is in the tray.
    if (!chat->Create(GetDesktopWindow())) {
        return nullptr;
    }
    chat->ShowWindow(SW_SHOW);
    return chat->GetSafeHwnd();
}

LRESULT CVeskDlg::OnDblclkContactList(NMHDR* header) {
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    if (row < 0) {
        return 0;  // below the last row
    }
    const std::string title = ChatWindowTitle(RowDisplayName(m_list.GetItemText(row, 0)));
    if (HWND open = FindProgramWindow(title)) {
        ::ShowWindow(open, SW_SHOWNORMAL);
        SetForegroundWindow(open);
    } else {
        OpenChatWindow(row);
    }
    return 0;
}

LRESULT CVeskDlg::OnChatOpenIncoming(WPARAM wParam, LPARAM lParam) {
    std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
    if (HWND chat = OpenChatWindow(int(wParam))) {
        ::SendMessageA(chat, WM_CHAT_INCOMING, 0, reinterpret_cast<LPARAM>(message.release()));
    }
    return 0;
}
