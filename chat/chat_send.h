#pragma once
// A chat window's send runs on a worker of the program's group, so that a
// slow or stalled answer freezes no window. The worker makes the send (and
// its follow-up sync) and hands the outcome back with WM_CHAT_SENT, sent to
// the chat window; when that window has gone meanwhile, to the main window,
// which stores an accepted message's record. What the follow-up sync brings
// the worker delivers itself, as the sync check would.
//
// Threads: the chat window starts a send; the program's end stops it with
// every other worker (its request is broken off, and the worker itself then
// stores the message's record, no window told: an accepted one as sent, any
// other marked as not sent). The worker
// touches the session's transport and sync keys, names only the login it
// was given (it may outlive that login: a new one never gets its keys), and
// touches nothing of a window but the two sends of its outcome.
#include <windows.h>

#include <string>

#include "service/web_session.h"

class CWXListCtrl;
class CWorkerGroup;

// The outcome of a send; lParam of WM_CHAT_SENT. The receiver handles it
// before the send returns and returns kChatSentHandled; it does not keep it.
constexpr UINT WM_CHAT_SENT = WM_USER + 122;
constexpr LRESULT kChatSentHandled = 1;

struct ChatSend {
    CWebSession* session = nullptr;
    LoginIdentity login;  // copied when the send starts
    HWND chatWindow = nullptr;
    const CWXListCtrl* contacts = nullptr;  // the main window's list: the senders of what the sync brings
    std::string contactKey, toUserName, text;
    // The outcome.
    bool accepted = false;
    std::string header;  // of the own record, when accepted
};

// Starts the send as a worker of `workers`; false when none could start.
bool StartChatSend(CWorkerGroup& workers, const ChatSend& send);
