#pragma once
// Sending a text message and syncing: both POST JSON bodies to WebHost. A
// sync names the keys of the last answer, all of them as they came, and its
// answer's keys replace them.
#include <string>
#include <vector>

#include "service/sync_cycle.h"
#include "service/web_session.h"

// Sends `text` (GB18030, line breaks as CR LF) to `toUserName` as the user
// of `login`, which names everything the requests carry. 1 when
// the service accepted it ("Ret": 0), otherwise 0; a recipient holding CR or
// LF is refused with 0 before any request. An accepted message is followed by
// one sync cycle whose new messages go to `arrived` (under the cycle lock);
// when another cycle is running that one moves the keys, and the follow-up
// is left out rather than waited for. The follow-up's request counts in the
// session's poll budget, as the sync check's own syncs do.
int SendTextMessage(CWebSession& session, const LoginIdentity& login, const std::string& toUserName,
                    const std::string& text, const DeliverMessage& arrived = nullptr);

// One sync cycle of the current login with SyncHeaders; its new messages are appended in order.
// False when the request could not be made or the answer was not whole: keys
// and list unchanged.
bool SyncMessages(CWebSession& session, std::vector<SyncedMessage>& messages);

// The device id every request body and the sync-check path name.
extern const char kDeviceId[];

// Request texts. Values from the service go into paths as UrlValue leaves
// them and into JSON strings escaped; uin and keys are bare numbers. The
// sync body's Count is the number of keys it names.
std::string SendPath(const std::string& sid, const std::string& stamp);
std::string SendBody(const LoginIdentity& login, const std::string& toUserName,
                     const std::string& utf8Text, const std::string& stamp);
std::string SyncPath(const std::string& sid, const std::string& stamp);
std::string SyncBody(const std::string& uin, const std::string& sid, const SyncKeys& keys);
