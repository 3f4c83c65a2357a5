#include "service/contact_requests.h"

#include "platform/local_clock.h"
#include "service/endpoints.h"
#include "service/header_sets.h"
#include "service/http_exchange.h"
#include "service/json_elements.h"
#include "service/messaging.h"
#include "service/request_stamps.h"
#include "service/request_values.h"

namespace {

const char kApi[] = "/cgi-bin/mmwebwx-bin/";

std::string BaseRequest(const LoginIdentity& login) {
    return "\"BaseRequest\":{\"Uin\":" + login.uin + ",\"Sid\":\"" + JsonText(login.sid) + "\",\"DeviceID\":\"" +
           kDeviceId + "\"}";
}

}  // namespace

std::string ContactPageUrl(const std::string& shortStamp, const std::string& seq) {
    return CurrentEndpoints().webOrigin + kApi + "webwxgetcontact?r=" + shortStamp + "&seq=" + UrlValue(seq);
}

std::string BatchContactPath(const std::string& stamp) {
    return std::string(kApi) + "webwxbatchgetcontact?type=ex&r=" + stamp + "&lang=zh_CN";
}

std::string BatchContactBody(const LoginIdentity& login, const std::vector<BatchName>& names) {
    std::string list;
    for (const BatchName& name : names) {
        list += (list.empty() ? "" : ",") + std::string("{\"UserName\":\"") + JsonText(name.userName) +
                "\",\"EncryChatRoomId\":\"" + JsonText(name.encryChatRoomId) + "\"}";
    }
    return "{" + BaseRequest(login) + ",\"Count\":" + std::to_string(names.size()) + ",\"List\":[" + list + "]}";
}

std::string StatusNotifyPath(const std::string& passTicket) {
    return std::string(kApi) + "webwxstatusnotify?lang=zh_CN&pass_ticket=" + UrlValue(passTicket);
}

std::string StatusNotifyBody(const LoginIdentity& login, int code, const std::string& toUserName,
                             const std::string& stamp) {
    return "{" + BaseRequest(login) + ",\"Code\":" + std::to_string(code) + ",\"FromUserName\":\"" +
           JsonText(login.userName) + "\",\"ToUserName\":\"" + JsonText(toUserName) + "\",\"ClientMsgId\":" + stamp +
           "}";
}

bool FetchContactDirectory(CWebSession& session, ContactPage& directory) {
    ContactPage whole;
    std::string seq = "0";
    for (int page = 0; page < kMostContactPages; ++page) {
        std::string answer;
        ContactPage read;
        if (!HttpGet(session, ContactPageUrl(ShortStamp(ReadClock()), seq), TransferKind::Text, answer) ||
            !ReadContactPage(answer, read)) {
            return false;
        }
        whole.contacts.insert(whole.contacts.end(), std::make_move_iterator(read.contacts.begin()),
                              std::make_move_iterator(read.contacts.end()));
        whole.texts.insert(whole.texts.end(), std::make_move_iterator(read.texts.begin()),
                           std::make_move_iterator(read.texts.end()));
        if (read.seq == "0") {
            directory = std::move(whole);
            return true;
        }
        if (read.seq == seq) {
            return false;  // the same page again would never end
        }
        seq = read.seq;
    }
    return false;
}

bool FetchContacts(CWebSession& session, const LoginIdentity& login, const std::vector<BatchName>& names,
                   std::vector<ContactRecord>& contacts) {
    bool all = true;
    for (std::size_t from = 0; from < names.size(); from += kBatchNames) {
        const std::vector<BatchName> part(names.begin() + from,
                                          names.begin() + std::min(names.size(), from + kBatchNames));
        std::string answer;
        std::vector<ContactRecord> read;
        if (HttpPost(session, CurrentEndpoints().webHost, BatchContactPath(SyncStamp(ReadClock())), SyncHeaders(),
                     BatchContactBody(login, part), answer) &&
            ReadBatchContactAnswer(answer, read)) {
            contacts.insert(contacts.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        } else {
            all = false;
        }
    }
    return all;
}

bool NotifyStatus(CWebSession& session, const LoginIdentity& login, int code, const std::string& toUserName) {
    if (login.passTicket.empty()) {
        return false;
    }
    std::string answer;
    return HttpPost(session, CurrentEndpoints().webHost, StatusNotifyPath(login.passTicket), SyncHeaders(),
                    StatusNotifyBody(login, code, toUserName, SendStamp(ReadClock())), answer) &&
           RetIsZero(answer);
}
