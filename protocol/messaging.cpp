#include "protocol/messaging.h"

#include <algorithm>

#include "platform/local_clock.h"
#include "platform/text_conversion.h"
#include "protocol/endpoints.h"
#include "protocol/header_sets.h"
#include "protocol/http_exchange.h"
#include "protocol/request_stamps.h"
#include "protocol/value_scan.h"

namespace {

const char kDeviceId[] = "e829323553833479";

// A local-code-page value as the inside of a JSON string.
std::string JsonText(std::string localText) {
    LocalToUtf8(localText);
    return EscapeJsonString(localText);
}

}  // namespace

std::string SendPath(const std::string& sid, const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + PercentEncode(sid) + "&r=" + stamp;
}

std::string SendBody(const CWebSession& session, const std::string& toUserName,
                     const std::string& utf8Text, const std::string& stamp) {
    return "{\"BaseRequest\":{\"Uin\":" + session.uin + ",\"Sid\":\"" + JsonText(session.sid) +
           "\",\"DeviceID\":\"" + kDeviceId + "\"},\"Msg\":{\"FromUserName\":\"" + JsonText(session.userName) +
           "\",\"ToUserName\":\"" + JsonText(toUserName) + "\",\"Type\":1,\"Content\":\"" +
           EscapeJsonString(utf8Text) + "\",\"ClientMsgId\":" + stamp + ",\"LocalID\":" + stamp + "}}";
}

std::string SyncPath(const std::string& sid, const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + PercentEncode(sid) + "&r=" + stamp;
}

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

int SendTextMessage(CWebSession& session, const std::string& toUserName, const std::string& text) {
    if (toUserName.find_first_of("\r\n") != std::string::npos) {
        return 0;  // it would end the Referer line and start a header of its own
    }
    std::string utf8Text = text;
    LocalToUtf8(utf8Text);
    const std::string stamp = SendStamp(ReadClock());
    std::string answer;
    if (!HttpPost(session, CurrentEndpoints().webHost, SendPath(session.sid, stamp), SendHeaders(toUserName),
                  SendBody(session, toUserName, utf8Text, stamp), answer)) {
        return 0;
    }
    if (answer.find("\"Ret\": 0") == std::string::npos) {
        return 0;
    }
    std::string syncAnswer;
    PostSync(session, SyncHeaders(), syncAnswer);  // the message is sent whatever this sync does
    return 1;
}

std::vector<SyncedMessage> ParseSyncedMessages(const std::string& answer) {
    const std::vector<std::string> senders = ScanEveryValue(answer, KeyText("FromUserName"), 17, '"');
    const std::vector<std::string> types = ScanEveryValue(answer, KeyText("MsgType"), 11, ',');
    const std::vector<std::string> contents = ScanEveryValue(answer, KeyText("Content"), 12, '"');
    const std::size_t count = std::max({senders.size(), types.size(), contents.size()});
    std::vector<SyncedMessage> messages(count);
    for (std::size_t i = 0; i < count; ++i) {
        SyncedMessage& m = messages[i];
        if (i < senders.size()) {
            m.fromUserName = senders[i];
        }
        if (i < types.size()) {
            m.msgType = LeadingNumber(types[i]);
        }
        if (i < contents.size()) {
            m.content = contents[i];
            Utf8ToLocal(m.content);
        }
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
