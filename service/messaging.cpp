#include "service/messaging.h"

#include <chrono>

#include "platform/local_clock.h"
#include "service/endpoints.h"
#include "service/header_sets.h"
#include "service/http_exchange.h"
#include "service/request_stamps.h"
#include "service/request_values.h"
#include "text/gb18030.h"

const char kDeviceId[] = "e829323553833479";

std::string SendPath(const std::string& sid, const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + UrlValue(sid) + "&r=" + stamp;
}

std::string SendBody(const LoginIdentity& login, const std::string& toUserName,
                     const std::string& utf8Text, const std::string& stamp) {
    return "{\"BaseRequest\":{\"Uin\":" + login.uin + ",\"Sid\":\"" + JsonText(login.sid) +
           "\",\"DeviceID\":\"" + kDeviceId + "\"},\"Msg\":{\"FromUserName\":\"" + JsonText(login.userName) +
           "\",\"ToUserName\":\"" + JsonText(toUserName) + "\",\"Type\":1,\"Content\":\"" +
           EscapeJsonString(utf8Text) + "\",\"ClientMsgId\":" + stamp + ",\"LocalID\":" + stamp + "}}";
}

std::string SyncPath(const std::string& sid, const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + UrlValue(sid) + "&r=" + stamp;
}

std::string SyncBody(const std::string& uin, const std::string& sid, const SyncKeys& keys) {
    std::string list;
    for (const SyncKeys::Pair& pair : keys.list) {
        list += (list.empty() ? "" : ",") + std::string("{\"Key\":") + pair.key + ",\"Val\":" + pair.val + "}";
    }
    return "{\"BaseRequest\":{\"Uin\":" + uin + ",\"Sid\":\"" + JsonText(sid) + "\"},\"SyncKey\":{\"Count\":" +
           std::to_string(keys.list.size()) + ",\"List\":[" + list + "]}}";
}

int SendTextMessage(CWebSession& session, const LoginIdentity& login, const std::string& toUserName,
                    const std::string& text, const DeliverMessage& arrived) {
    if (!FitsHeaderLine(toUserName)) {
        return 0;  // it would end the Referer line and start a header of its own
    }
    const std::string utf8Text = Gb18030ToUtf8(text);
    const std::string stamp = SendStamp(ReadClock());
    std::string answer;
    if (!HttpPost(session, CurrentEndpoints().webHost, SendPath(login.sid, stamp), SendHeaders(toUserName),
                  SendBody(login, toUserName, utf8Text, stamp), answer)) {
        return 0;
    }
    if (answer.find("\"Ret\": 0") == std::string::npos) {
        return 0;
    }
    // The message is sent whatever this sync does. To the service it is one
    // more sync among the sync check's: the loop leaves room for it.
    const auto started = std::chrono::steady_clock::now();
    int timesSent = 0;
    RunSyncCycle(session, login, SyncHeaders(), arrived, false, &timesSent);
    session.pollBudget.Sent(started, std::chrono::steady_clock::now(), timesSent);
    return 1;
}

bool SyncMessages(CWebSession& session, std::vector<SyncedMessage>& messages) {
    std::vector<SyncedMessage> arrived;
    const auto collect = [&arrived](const SyncedMessage& m) { arrived.push_back(m); };
    const SyncOutcome outcome = RunSyncCycle(session, session.CurrentLogin(), SyncHeaders(), collect);
    if (outcome != SyncOutcome::Done && outcome != SyncOutcome::MoreWaiting) {
        return false;
    }
    messages.insert(messages.end(), arrived.begin(), arrived.end());
    return true;
}
