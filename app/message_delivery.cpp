#include "app/message_delivery.h"

#include <memory>

#include "app/window_messages.h"
#include "history/chat_history.h"
#include "chat/chat_windows.h"
#include "directory/row_model.h"
#include "contacts/wx_list_ctrl.h"
#include "platform/local_clock.h"
#include "service/message_kinds.h"
#include "res/resource.h"

const CWXListCtrl* ContactListOf(HWND mainWindow) {
    return dynamic_cast<const CWXListCtrl*>(CWindow::FromHandle(GetDlgItem(mainWindow, IDC_CONTACT_LIST)));
}

void DeliverIncomingMessage(HWND mainWindow, const CWXListCtrl& contacts, const SyncedMessage& synced) {
    const std::optional<std::string> content = ShownText(synced.msgType, synced.content);
    if (!content) {
        return;
    }
    const std::string& fromUserName = synced.fromUserName;
    // The first row of the user name (case counts, in full); none: dropped.
    int row = -1;
    const std::optional<ContactRow> contact = contacts.FindContactOfUserName(fromUserName, &row);
    if (!contact) {
        return;
    }
    auto message = std::make_unique<CIncomingMsg>(CIncomingMsg{RowDisplayName(contact->column0), fromUserName, *content});
    const LPARAM record = reinterpret_cast<LPARAM>(message.get());
    HWND chat = FindChatWindow(fromUserName);
    if ((chat != nullptr && SendMessageA(chat, WM_CHAT_INCOMING, 0, record) == kMessageTaken) ||
        (mainWindow != nullptr && SendMessageA(mainWindow, WM_CHAT_OPEN_INCOMING, WPARAM(row), record) == kMessageTaken)) {
        message.release();  // the receiver's now
        return;
    }
    StoreUndelivered(*message, contact->uin);
}

void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey) {
    AppendChatHistory(contactKey, false, FormatHistoryHeader(message.displayName, ReadClock()), message.content);
}
