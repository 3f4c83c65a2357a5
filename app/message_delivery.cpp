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

namespace {

// The message as its sender's chat window takes it, and the sender's row;
// nothing for a kind that is not shown or a sender in no row (the first row
// of the user name, case counting, in full).
struct Arrival {
    std::unique_ptr<CIncomingMsg> message;
    ContactRow contact;
    int row = -1;
};

std::optional<Arrival> ArrivalOf(const CWXListCtrl& contacts, const SyncedMessage& synced) {
    const std::optional<std::string> content = ShownText(synced.msgType, synced.content);
    if (!content) {
        return std::nullopt;
    }
    Arrival arrival;
    const std::optional<ContactRow> contact = contacts.FindContactOfUserName(synced.fromUserName, &arrival.row);
    if (!contact) {
        return std::nullopt;
    }
    arrival.contact = *contact;
    arrival.message =
        std::make_unique<CIncomingMsg>(CIncomingMsg{RowDisplayName(contact->column0), synced.fromUserName, *content});
    return arrival;
}

}  // namespace

void DeliverIncomingMessage(HWND mainWindow, const CWXListCtrl& contacts, const SyncedMessage& synced) {
    std::optional<Arrival> arrival = ArrivalOf(contacts, synced);
    if (!arrival) {
        return;
    }
    const LPARAM record = reinterpret_cast<LPARAM>(arrival->message.get());
    HWND chat = FindChatWindow(synced.fromUserName);
    if ((chat != nullptr && SendMessageA(chat, WM_CHAT_INCOMING, 0, record) == kMessageTaken) ||
        (mainWindow != nullptr &&
         SendMessageA(mainWindow, WM_CHAT_OPEN_INCOMING, WPARAM(arrival->row), record) == kMessageTaken)) {
        arrival->message.release();  // the receiver's now
        return;
    }
    StoreUndelivered(*arrival->message, arrival->contact.uin);
}

void StoreIncomingMessage(const CWXListCtrl& contacts, const SyncedMessage& synced) {
    if (const std::optional<Arrival> arrival = ArrivalOf(contacts, synced)) {
        StoreUndelivered(*arrival->message, arrival->contact.uin);
    }
}

void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey) {
    AppendChatHistory(contactKey, false, FormatHistoryHeader(message.displayName, ReadClock()), message.content);
}
