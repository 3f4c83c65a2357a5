#include "service/sync_answer.h"

#include "text/gb18030.h"
#include "service/json_elements.h"
#include "service/value_scan.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// The bare value of the first member `name`, or empty when there is none
// or it is cut.
std::string BareValue(const std::string& answer, const std::string& name) {
    const std::size_t at = MemberValue(answer, name);
    if (at == npos) {
        return {};
    }
    const std::size_t end = ValueEnd(answer, at);
    return end == npos ? std::string() : answer.substr(at, end - at);
}

bool IsSessionEnd(const std::string& ret) { return ret == "1100" || ret == "1101" || ret == "1102"; }

bool ReadMessages(const std::string& answer, std::vector<SyncedMessage>& messages) {
    const std::size_t list = MemberValue(answer, "AddMsgList");
    if (list == npos) {
        return true;  // an answer that names no list brings no message
    }
    bool wellFormed = true;
    std::vector<SyncedMessage> read;
    const bool closed = Elements(answer, list, '[', [&](const std::string&, std::size_t begin, std::size_t end) {
        SyncedMessage m;
        const std::string object = answer.substr(begin, end - begin);
        wellFormed = Elements(object, 0, '{', [&](const std::string& name, std::size_t b, std::size_t e) {
                         const std::string value = StringValue(object.substr(b, e - b));
                         if (name == "MsgId") {
                             m.msgId = value;
                         } else if (name == "FromUserName") {
                             m.fromUserName = value;
                         } else if (name == "ToUserName") {
                             m.toUserName = value;
                         } else if (name == "MsgType") {
                             m.msgType = LeadingNumber(value);
                         } else if (name == "Content") {
                             m.content = value;
                         }
                     }) && wellFormed;
        m.content = Utf8ToGb18030(m.content);
        read.push_back(std::move(m));
    });
    if (!closed || !wellFormed) {
        return false;
    }
    messages = std::move(read);
    return true;
}

// The whole key object `name` ({"Count":N,"List":[{"Key":k,"Val":v},...]}),
// every pair in its order; false when it is missing, cut or incomplete.
bool ReadKeyObject(const std::string& answer, const std::string& name, SyncKeys& keys) {
    const std::size_t at = MemberValue(answer, name);
    if (at == npos) {
        return false;
    }
    std::string count;
    bool pairsWhole = true;
    SyncKeys read;
    const bool whole = Elements(answer, at, '{', [&](const std::string& member, std::size_t b, std::size_t e) {
        if (member == "Count") {
            count = answer.substr(b, e - b);
        } else if (member == "List") {
            pairsWhole = Elements(answer, b, '[', [&](const std::string&, std::size_t pb, std::size_t pe) {
                             const std::string pair = answer.substr(pb, pe - pb);
                             std::string key, val;
                             const bool object = Elements(pair, 0, '{', [&](const std::string& n, std::size_t vb,
                                                                             std::size_t ve) {
                                 if (n == "Key") key = pair.substr(vb, ve - vb);
                                 if (n == "Val") val = pair.substr(vb, ve - vb);
                             });
                             if (!object || !IsDigits(key) || !IsDigits(val)) {
                                 pairsWhole = false;
                                 return;
                             }
                             read.list.push_back({key, val});
                         }) && pairsWhole;
        }
    });
    if (!whole || !pairsWhole || !IsDigits(count) || count != std::to_string(read.list.size())) {
        return false;
    }
    for (const char* needed : {"1", "2", "3"}) {
        if (read.Val(needed).empty()) {
            return false;
        }
    }
    keys = std::move(read);
    return true;
}

}  // namespace

bool ReadSyncKeys(const std::string& answer, SyncKeys& keys) { return ReadKeyObject(answer, "SyncKey", keys); }

SyncAnswerKind ReadSyncAnswer(const std::string& answer, SyncedAnswer& read) {
    const std::string ret = BareValue(answer, "Ret");
    if (IsSessionEnd(ret)) {
        return SyncAnswerKind::SessionEnded;
    }
    SyncedAnswer got;
    if (ret != "0" || !ReadSyncKeys(answer, got.syncKey) || !ReadMessages(answer, got.messages)) {
        return SyncAnswerKind::NotWhole;
    }
    if (MemberValue(answer, "SyncCheckKey") == npos) {
        got.syncCheckKey = got.syncKey;
    } else if (!ReadKeyObject(answer, "SyncCheckKey", got.syncCheckKey)) {
        return SyncAnswerKind::NotWhole;
    }
    const std::string more = BareValue(answer, "ContinueFlag");
    got.moreWaiting = !more.empty() && more != "0";
    read = std::move(got);
    return SyncAnswerKind::Whole;
}
