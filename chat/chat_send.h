#pragma once
// A chat window's send runs on a worker thread of its own, so that a slow
// or stalled answer freezes no window. The worker makes the send (and its
// follow-up sync) and hands the outcome back with WM_CHAT_SENT, sent to the
// chat window; when that window has gone meanwhile, to the main window, which
// stores an accepted message's record. What the follow-up sync brings the
// worker delivers itself, as the sync check would.
//
// Threads: the chat window starts a send; the program's end stops them all
// (StopChatSends); a worker touches the session's transport and reads its
// strings (written only before the first send is possible) and nothing of a
// window but the two sends of its outcome.
#include <windows.h>

#include <string>
#include <vector>

#include "protocol/messaging.h"

class CWebSession;

// The outcome of a send; lParam of WM_CHAT_SENT. The receiver handles it
// before the send returns and returns kChatSentHandled; it does not keep it.
constexpr UINT WM_CHAT_SENT = WM_USER + 122;
constexpr LRESULT kChatSentHandled = 1;

struct ChatSend {
    CWebSession* session = nullptr;
    HWND chatWindow = nullptr;
    std::string contactKey, toUserName, text;
    // The outcome.
    bool accepted = false;
    std::string header;  // of the own record, when accepted
};

// Starts the send on a worker; false when no thread could be started.
bool StartChatSend(const ChatSend& send);

// The program's end: no outcome is handed to a window any more (an accepted
// message's record is stored by the worker itself); waits, handling the
// messages sent to this thread meanwhile, until every send has ended or the
// time is up. True when they have.
bool StopChatSends(DWORD timeoutMs);
