// A session that the service ends is logged in again in place: the user is
// told, the login window comes back (asking the phone first when a sign-in
// is saved, else with a new code), the main window goes away as before the
// first login, and the chat windows stay open without sending. After the
// new login the loading runs as after the first one and the chat windows are
// bound to their contacts' new rows.
#include "app/message_delivery.h"
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "chat/chat_windows.h"
#include "directory/row_model.h"
#include "login/showcode_dlg.h"
#include "files/message_box.h"

LRESULT CVeskDlg::OnSessionEnded(WPARAM, LPARAM) {
    if (!m_bLoggedIn) {
        return 0;  // told once
    }
    LeaveSession();
    for (const auto& open : OpenChatWindows()) {
        ::SendMessageW(open.window, WM_CHAT_LOGGED_OUT, 0, 0);
    }
    // Not "scan again": with a sign-in kept, the phone is asked first.
    MessageBoxText(m_hWnd, "登录已失效，请重新登录。", "青岚", MB_ICONWARNING | MB_OK);
    ShowWindow(SW_HIDE);
    if (m_loginWindow != nullptr) {
        m_loginWindow->BeginLoginAgain(LoginStart::PhoneFirst);
    }
    return 0;
}

void CVeskDlg::LeaveSession() {
    m_bLoggedIn = 0;
    m_bContactsLoaded = 0;
    // The sync check has ended with the session (or was stopped before the
    // logout); the new login fills the record anew (the uuid and the sid are
    // appended to empty strings). A
    // send still on its way names the ended login and moves no key of the next.
    m_session.EndLogin();
    // The loading of the ended session stops asking for its profile and images.
    if (m_contactLoad) {
        m_contactLoad->Stop();
    }
    if (m_headImages) {
        m_headImages->RequestStop();
    }
}

// Before the rows of the ended session go: each open chat window with the
// contact of its row, so that it finds the contact's new row again.
void CVeskDlg::RememberChatWindows() {
    m_chatsToRebind.clear();
    for (const auto& open : OpenChatWindows()) {
        ChatToRebind chat{open.window, {open.userName, "", ""}};
        const int row = m_list.FindRowOfUserName(open.userName);
        if (row >= 0) {
            chat.contact.key = m_list.GetItemText(row, 1);
            chat.contact.displayName = RowDisplayName(m_list.GetItemText(row, 0));
        }
        m_chatsToRebind.push_back(chat);
    }
}

// Once the new session's rows and profile are in: each remembered window
// gets its contact's new row. A window whose contact is gone stays without
// a session.
void CVeskDlg::RebindChatWindows() {
    if (m_chatsToRebind.empty()) {
        return;
    }
    std::vector<RowContact> rows;
    for (int row = 0; const ContactRow* contact = m_list.RowAt(row); ++row) {
        rows.push_back({contact->userName, contact->key, RowDisplayName(contact->column0)});
    }
    for (const ChatToRebind& chat : m_chatsToRebind) {
        const int row = FindContactAgain(rows, chat.contact);
        // Chat windows go only on this thread: one that is still there gets the record.
        if (row >= 0 && IsWindow(chat.window)) {
            auto* binding = new CChatBinding{rows[row].displayName, rows[row].userName};
            ::SendMessageW(chat.window, WM_CHAT_REBIND, 0, reinterpret_cast<LPARAM>(binding));
        }
    }
    m_chatsToRebind.clear();
}
