#pragma once
// Sending a text message and syncing: both POST JSON bodies to WebHost. The
// sync answer's Val values advance the session's three sync keys.
#include <string>
#include <vector>

#include "protocol/web_session.h"

// Sends `text` (GB18030, line breaks as CR LF) to `toUserName`; on
// acceptance ("Ret": 0) makes one sync whose answer only advances the keys.
struct SyncedMessage {
    std::string fromUserName;  // as received
    int msgType = 0;
    std::string content;       // GB18030
};

// 1 when the service accepted the message, otherwise 0. A recipient holding
// CR or LF is refused with 0 before any request. Messages that the follow-up
// sync brings are appended to `arrived` (when given) for the caller to deliver.
int SendTextMessage(CWebSession& session, const std::string& toUserName, const std::string& text,
                    std::vector<SyncedMessage>* arrived = nullptr);

// One sync: advances the keys and appends every message of the answer, in
// order. False when the request could not be made; keys and list unchanged.
bool SyncMessages(CWebSession& session, std::vector<SyncedMessage>& messages);

// The messages of a sync answer: the n-th "FromUserName", "MsgType" and
// "Content" values make message n.
std::vector<SyncedMessage> ParseSyncedMessages(const std::string& answer);

// The first three Val values of the answer replace the sync keys they reach.
void UpdateSyncKeys(CWebSession& session, const std::string& answer);

// The device id every request body and the sync-check path name.
extern const char kDeviceId[];

// Request texts. Values from the service go into paths as UrlValue leaves
// them and into JSON strings escaped; uin and keys are bare numbers.
std::string SendPath(const std::string& sid, const std::string& stamp);
std::string SendBody(const CWebSession& session, const std::string& toUserName,
                     const std::string& utf8Text, const std::string& stamp);
std::string SyncPath(const std::string& sid, const std::string& stamp);
std::string SyncBody(const std::string& uin, const std::string& sid, const SyncKeys& keys);

// One webwxsync with the given header set: the keys are advanced, the answer
// handed back. False when the request could not be made.
bool PostSync(CWebSession& session, const std::string& headers, std::string& answer);
