#include "protocol/messaging.h"

#include "platform/local_clock.h"
#include "protocol/endpoints.h"
#include "protocol/header_sets.h"
#include "protocol/http_exchange.h"
#include "protocol/request_stamps.h"
#include "protocol/request_values.h"
#include "protocol/value_scan.h"
#include "text/gb18030.h"

const char kDeviceId[] = "e829323553833479";

std::string SendPath(const std::string& sid, const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + UrlValue(sid) + "&r=" + stamp;
}

std::string SendBody(const CWebSession& session, const std::string& toUserName,
                     const std::string& utf8Text, const std::string& stamp) {
    return "{\"BaseRequest\":{\"Uin\":" + session.uin + ",\"Sid\":\"" + JsonText(session.sid) +
           "\",\"DeviceID\":\"" + kDeviceId + "\"},\"Msg\":{\"FromUserName\":\"" + JsonText(session.userName) +
           "\",\"ToUserName\":\"" + JsonText(toUserName) + "\",\"Type\":1,\"Content\":\"" +
           EscapeJsonString(utf8Text) + "\",\"ClientMsgId\":" + stamp + ",\"LocalID\":" + stamp + "}}";
}

std::string SyncPath(const std::string& sid, const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + UrlValue(sid) + "&r=" + stamp;
}

// `uin` and the keys are inserted as bare numbers; an empty one would make the body invalid JSON.
std::string SyncBody(const std::string& uin, const std::string& sid, const SyncKeys& keys) {
    return "{\"BaseRequest\":{\"Uin\":" + uin + ",\"Sid\":\"" + JsonText(sid) +
           "\"},\"SyncKey\":{\"Count\":4,\"List\":[{\"Key\":1,\"Val\":" + keys.key1 +
           "},{\"Key\":2,\"Val\":" + keys.key2 + "},{\"Key\":3,\"Val\":" + keys.key3 + "}]}}";
}

bool PostSync(CWebSession& session, const std::string& headers, std::string& answer) {
    const std::string stamp = SyncStamp(ReadClock());
    const std::string body = SyncBody(session.uin, session.sid, session.ReadSyncKeys());
    if (!HttpPost(session, CurrentEndpoints().webHost, SyncPath(session.sid, stamp), headers, body, answer)) {
        return false;
    }
    UpdateSyncKeys(session, answer);
    return true;
}

int SendTextMessage(CWebSession& session, const std::string& toUserName, const std::string& text,
                    std::vector<SyncedMessage>* arrived) {
    if (!FitsHeaderLine(toUserName)) {
        return 0;  // it would end the Referer line and start a header of its own
    }
    const std::string utf8Text = Gb18030ToUtf8(text);
    const std::string stamp = SendStamp(ReadClock());
    std::string answer;
    if (!HttpPost(session, CurrentEndpoints().webHost, SendPath(session.sid, stamp), SendHeaders(toUserName),
                  SendBody(session, toUserName, utf8Text, stamp), answer)) {
        return 0;
    }
    if (answer.find("\"Ret\": 0") == std::string::npos) {
        return 0;
    }
    // The message is sent whatever this sync does. Messages it brings are
    // handed back: the keys have moved past them, no later sync brings them.
    std::vector<SyncedMessage> unwanted;
    SyncMessages(session, arrived != nullptr ? *arrived : unwanted);
    return 1;
}

std::vector<SyncedMessage> ParseSyncedMessages(const std::string& answer) {
    const std::string senderKey = KeyText("FromUserName");
    const std::string typeKey = KeyText("MsgType");
    const std::string contentKey = KeyText("Content");
    // Message n runs from its sender key to the next one; the first also takes
    // what stands before its sender. A message object may hold further
    // "Content" keys after its own (in nested objects); they belong to it and
    // do not shift the messages after it.
    std::vector<std::size_t> senders;
    for (std::size_t at = answer.find(senderKey); at != std::string::npos;
         at = answer.find(senderKey, at + senderKey.size())) {
        senders.push_back(at);
    }
    if (senders.empty()) {
        if (answer.find(typeKey) == std::string::npos && answer.find(contentKey) == std::string::npos) {
            return {};
        }
        senders.push_back(0);
    }
    std::vector<SyncedMessage> messages;
    for (std::size_t n = 0; n < senders.size(); ++n) {
        const std::size_t begin = n == 0 ? 0 : senders[n];
        const std::size_t end = n + 1 < senders.size() ? senders[n + 1] : answer.size();
        const std::string part = answer.substr(begin, end - begin);
        SyncedMessage m;
        std::string type;
        std::size_t position = 0;
        ScanValue(part, senderKey, position, 17, '"', m.fromUserName);
        position = 0;
        ScanValue(part, typeKey, position, 11, ',', type);
        m.msgType = LeadingNumber(type);
        position = 0;
        ScanValue(part, contentKey, position, 12, '"', m.content);
        m.content = Utf8ToGb18030(m.content);
        messages.push_back(std::move(m));
    }
    return messages;
}

bool SyncMessages(CWebSession& session, std::vector<SyncedMessage>& messages) {
    std::string answer;
    if (!PostSync(session, SyncHeaders(), answer)) {
        return false;
    }
    for (SyncedMessage& m : ParseSyncedMessages(answer)) {
        messages.push_back(std::move(m));
    }
    return true;
}

void UpdateSyncKeys(CWebSession& session, const std::string& answer) {
    session.StoreSyncKeys(SyncKeyValues(answer));
}
