#include "app/message_delivery.h"

#include <memory>

#include "app/contact_updates.h"
#include "app/window_messages.h"
#include "directory/contact_book.h"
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

// The message as its sender's chat window takes it, the key of its history
// and the sender's row (-1: none); nothing for a kind that is not shown or a
// message that names no sender. A sender in no row (the windows are gone, or
// it is new) is taken from its record, or one under its user name: a message
// is never dropped.
struct Arrival {
    std::unique_ptr<CIncomingMsg> message;
    std::string key;
    int row = -1;
};

std::optional<Arrival> ArrivalOf(const CWXListCtrl& contacts, const SyncedMessage& synced) {
    const std::optional<std::string> content = ShownText(synced.msgType, synced.content);
    if (!content || synced.fromUserName.empty()) {
        return std::nullopt;
    }
    Arrival arrival;
    std::string displayName;
    // The first row of the user name (case counts, in full).
    if (const std::optional<ContactRow> contact = contacts.FindContactOfUserName(synced.fromUserName, &arrival.row)) {
        displayName = RowDisplayName(contact->column0);
        arrival.key = contact->key;
    } else {
        arrival.row = -1;
        const std::optional<ContactRecord> known = SessionContacts().OfUserName(synced.fromUserName);
        const ContactRecord record = known ? *known : SessionContacts().Put(StandInContact(synced.fromUserName));
        displayName = record.DisplayName();
        arrival.key = record.key;
    }
    arrival.message = std::make_unique<CIncomingMsg>(CIncomingMsg{displayName, synced.fromUserName, *content});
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
        (arrival->row >= 0 && mainWindow != nullptr &&
         SendMessageA(mainWindow, WM_CHAT_OPEN_INCOMING, WPARAM(arrival->row), record) == kMessageTaken)) {
        arrival->message.release();  // the receiver's now
        return;
    }
    StoreUndelivered(*arrival->message, arrival->key);
}

void StoreIncomingMessage(const CWXListCtrl& contacts, const SyncedMessage& synced) {
    if (const std::optional<Arrival> arrival = ArrivalOf(contacts, synced)) {
        StoreUndelivered(*arrival->message, arrival->key);
    }
}

void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey) {
    AppendChatHistory(contactKey, false, FormatHistoryHeader(message.displayName, ReadClock()), message.content);
}
