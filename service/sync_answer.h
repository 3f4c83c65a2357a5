#pragma once
// Reading a sync answer (webwxsync, and the keys of webwxinit). An answer is
// taken only when it is whole: its "Ret" is 0, its SyncKey object is complete
// (its Count agrees with its Key/Val pairs, keys 1, 2 and 3 among them), so
// is its SyncCheckKey object where it has one, and its message list, where it
// has one, is closed. An answer cut short anywhere fails one of these, so it
// moves no key and brings nothing.
#include <string>
#include <vector>

#include "service/web_session.h"

struct SyncedMessage {
    std::string fromUserName;  // as received
    int msgType = 0;
    std::string content;       // GB18030
    std::string msgId;         // as received; empty when the answer names none
    std::string toUserName;    // as received: the chat of the user's own messages from the phone
};

struct SyncedAnswer {
    SyncKeys syncKey;
    // What the next sync check names: the answer's SyncCheckKey (it may hold
    // more keys than its SyncKey), or its SyncKey when it has none.
    SyncKeys syncCheckKey;
    std::vector<SyncedMessage> messages;
    bool moreWaiting = false;  // "ContinueFlag" not 0: the service holds more for the next sync
};

enum class SyncAnswerKind {
    Whole,
    SessionEnded,  // "Ret" 1100, 1101 or 1102: logged out, elsewhere, or the session is gone
    NotWhole,      // anything else: cut, garbled, an error page, another Ret
};

// The answer's whole SyncKey object, every pair in its order; false (and
// `keys` untouched) when the object is missing, cut or incomplete.
bool ReadSyncKeys(const std::string& answer, SyncKeys& keys);

// Keys and messages of a whole answer; `read` is filled only then. Each
// message takes its own object's MsgId, FromUserName, MsgType and Content,
// never those of objects nested in it.
SyncAnswerKind ReadSyncAnswer(const std::string& answer, SyncedAnswer& read);
