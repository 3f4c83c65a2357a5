#include "chat/chat_send.h"

#include "app/message_delivery.h"
#include "history/chat_history.h"
#include "service/messaging.h"
#include "ui/main_window.h"
#include "ui/worker_thread.h"

namespace {

void RunChatSend(ChatSend& send, const StopSignal& stop) {
    // What the follow-up sync brings is delivered at once, under the sync
    // cycle's lock, so that it never comes after a later cycle's messages.
    const auto deliver = [&send](const SyncedMessage& m) {
        if (send.contacts != nullptr) {
            DeliverIncomingMessage(GetAppMainWindowHandle(), *send.contacts, send.login, m);
        }
    };
    send.accepted = SendTextMessage(*send.session, send.login, send.toUserName, send.text, deliver) != 0;
    if (send.accepted) {
        send.header = FormatHistoryHeader(send.login.nickName, ReadClock());
    }
    // Stopped, the program ends: no window takes the outcome any more.
    const LPARAM outcome = reinterpret_cast<LPARAM>(&send);
    if (stop.Stopped() || (SendMessageA(send.chatWindow, WM_CHAT_SENT, 0, outcome) != kChatSentHandled &&
                           SendMessageA(GetAppMainWindowHandle(), WM_CHAT_SENT, 0, outcome) != kChatSentHandled)) {
        // The record of an accepted message is kept all the same; one that
        // the end broke off is kept as not sent.
        if (send.accepted) {
            AppendChatHistory(send.contactKey, true, send.header, send.text);
        } else if (stop.Stopped()) {
            // Marked, so that the user sees, when the chat opens next, what may
            // never have reached the contact (the typed text would otherwise be
            // gone with its window).
            AppendChatHistory(send.contactKey, true,
                              FormatHistoryHeader(send.login.nickName, ReadClock()) + std::string(kNotSentMark),
                              send.text);
        }
    }
}

}  // namespace

bool StartChatSend(CWorkerGroup& workers, const ChatSend& send) {
    const auto body = [send = ChatSend(send)](const StopSignal& stop) mutable { RunChatSend(send, stop); };
    return workers.Start(body) != nullptr;
}
