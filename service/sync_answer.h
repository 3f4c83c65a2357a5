#pragma once
// Reading a sync answer (webwxsync, and the keys of webwxinit). An answer is
// taken only when it is whole: its "Ret" is 0 and its SyncKey object is
// complete (its Count agrees with its Key/Val pairs, keys 1, 2 and 3 among
// them) and, where it has a message list, that list is closed. An answer cut
// short anywhere fails one of these, so it moves no key and brings nothing.
#include <string>
#include <vector>

#include "service/web_session.h"

struct SyncedMessage {
    std::string fromUserName;  // as received
    int msgType = 0;
    std::string content;       // GB18030
    std::string msgId;         // as received; empty when the answer names none
};

// The three keys of the answer's whole SyncKey object; false (and `keys`
// untouched) when the object is missing, cut or incomplete.
bool ReadSyncKeys(const std::string& answer, SyncKeys& keys);

// Keys and messages of a whole answer ("Ret" 0, whole SyncKey, a closed
// AddMsgList); false otherwise, with `keys` and `messages` untouched. Each
// message takes its own object's MsgId, FromUserName, MsgType and Content,
// never those of objects nested in it.
bool ReadSyncAnswer(const std::string& answer, SyncKeys& keys, std::vector<SyncedMessage>& messages);
