#include "app/message_delivery.h"

#include <memory>

#include "app/window_messages.h"
#include "chat/chat_history.h"
#include "chat/chat_windows.h"
#include "contacts/row_model.h"
#include "contacts/wx_list_ctrl.h"
#include "platform/local_clock.h"
#include "protocol/message_kinds.h"
#include "res/resource.h"

void DeliverIncomingMessage(HWND mainWindow, const SyncedMessage& synced) {
    const std::optional<std::string> content = ShownText(synced.msgType, synced.content);
    if (!content) {
        return;
    }
    const std::string& fromUserName = synced.fromUserName;
    const auto* list = dynamic_cast<const CWXListCtrl*>(CWindow::FromHandle(GetDlgItem(mainWindow, IDC_CONTACT_LIST)));
    if (list == nullptr) {
        return;
    }
    // The first row of the user name (case counts, in full); none: dropped.
    const int row = list->FindRowOfUserName(fromUserName);
    if (row < 0) {
        return;
    }
    auto message = std::make_unique<CIncomingMsg>(
        CIncomingMsg{RowDisplayName(list->GetItemText(row, 0)), fromUserName, *content});
    const LPARAM record = reinterpret_cast<LPARAM>(message.get());
    HWND chat = FindChatWindow(fromUserName);
    if ((chat != nullptr && SendMessageA(chat, WM_CHAT_INCOMING, 0, record) == kMessageTaken) ||
        SendMessageA(mainWindow, WM_CHAT_OPEN_INCOMING, WPARAM(row), record) == kMessageTaken) {
        message.release();  // the receiver's now
        return;
    }
    StoreUndelivered(*message, list->GetItemText(row, 1));
}

void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey) {
    AppendChatHistory(contactKey, false, FormatHistoryHeader(message.displayName, ReadClock()), message.content);
}
