#include "chat/chat_send.h"

#include <memory>
#include <mutex>

#include "app/message_delivery.h"
#include "chat/chat_history.h"
#include "protocol/web_session.h"
#include "ui/main_window.h"
#include "ui/worker_thread.h"

namespace {

// The sends under way, for the program's end.
struct Sends {
    std::mutex lock;
    int running = 0;
    bool stopping = false;
    HANDLE idle = CreateEventA(nullptr, TRUE, TRUE, nullptr);  // set while none runs
};

Sends& Running() {
    static Sends sends;
    return sends;
}

unsigned ChatSendThread(void* param) {
    std::unique_ptr<ChatSend> send(static_cast<ChatSend*>(param));
    // What the follow-up sync brings is delivered at once, under the sync
    // cycle's lock, so that it never comes after a later cycle's messages.
    send->accepted = SendTextMessage(*send->session, send->toUserName, send->text, [](const SyncedMessage& m) {
                         DeliverIncomingMessage(GetAppMainWindowHandle(), m);
                     }) != 0;
    if (send->accepted) {
        send->header = FormatHistoryHeader(send->session->nickName, ReadClock());
    }
    Sends& sends = Running();
    bool stopping;
    {
        std::lock_guard<std::mutex> guard(sends.lock);
        stopping = sends.stopping;
    }
    const LPARAM outcome = reinterpret_cast<LPARAM>(send.get());
    if (stopping || (SendMessageA(send->chatWindow, WM_CHAT_SENT, 0, outcome) != kChatSentHandled &&
                     SendMessageA(GetAppMainWindowHandle(), WM_CHAT_SENT, 0, outcome) != kChatSentHandled)) {
        // No window takes it any more: the record of an accepted message is kept all the same.
        if (send->accepted) {
            AppendChatHistory(send->contactKey, true, send->header, send->text);
        }
    }
    std::lock_guard<std::mutex> guard(sends.lock);
    if (--sends.running == 0) {
        SetEvent(sends.idle);
    }
    return 1;
}

}  // namespace

bool StartChatSend(const ChatSend& send) {
    Sends& sends = Running();
    {
        std::lock_guard<std::mutex> guard(sends.lock);
        if (sends.stopping) {
            return false;
        }
        if (sends.running++ == 0) {
            ResetEvent(sends.idle);
        }
    }
    auto* copy = new ChatSend(send);
    if (StartWorkerThread(&ChatSendThread, copy)) {
        return true;
    }
    delete copy;
    std::lock_guard<std::mutex> guard(sends.lock);
    if (--sends.running == 0) {
        SetEvent(sends.idle);
    }
    return false;
}

bool StopChatSends(DWORD timeoutMs) {
    Sends& sends = Running();
    {
        std::lock_guard<std::mutex> guard(sends.lock);
        sends.stopping = true;
    }
    return WaitHandlingSentMessages(sends.idle, timeoutMs);
}
