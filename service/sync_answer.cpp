#include "service/sync_answer.h"

#include <functional>

#include "text/gb18030.h"
#include "service/value_scan.h"

namespace {

constexpr std::size_t npos = std::string::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t SkipSpace(const std::string& text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    return at;
}

// Where the JSON value starting at `at` ends (one past it), or npos when the
// text ends first or the value is malformed. Strings honour escapes; objects
// and arrays nest.
std::size_t ValueEnd(const std::string& text, std::size_t at) {
    at = SkipSpace(text, at);
    if (at >= text.size()) {
        return npos;
    }
    if (text[at] == '"') {
        for (std::size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                return i + 1;
            }
        }
        return npos;
    }
    if (text[at] == '{' || text[at] == '[') {
        std::string closers;  // what each open bracket still waits for
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                const std::size_t end = ValueEnd(text, i);
                if (end == npos) {
                    return npos;
                }
                i = end - 1;
            } else if (c == '{' || c == '[') {
                closers.push_back(c == '{' ? '}' : ']');
            } else if (c == '}' || c == ']') {
                if (c != closers.back()) {
                    return npos;
                }
                closers.pop_back();
                if (closers.empty()) {
                    return i + 1;
                }
            }
        }
        return npos;
    }
    std::size_t end = at;
    while (end < text.size() && !IsSpace(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']') {
        ++end;
    }
    // A bare value that runs into the end of the text may have been cut.
    return end == at || end == text.size() ? npos : end;
}

// Calls `each` with the begin and end of every element of the array or
// member value of the object at `at` (for an object also with the member's
// name). False when it is not one, or is cut.
using ElementFn = std::function<void(const std::string& name, std::size_t begin, std::size_t end)>;

bool Elements(const std::string& text, std::size_t at, char open, const ElementFn& each) {
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != open || ValueEnd(text, at) == npos) {
        return false;
    }
    const char close = open == '{' ? '}' : ']';
    std::size_t i = at + 1;
    for (;;) {
        i = SkipSpace(text, i);
        while (i < text.size() && text[i] == ',') {
            i = SkipSpace(text, i + 1);  // a trailing or doubled comma is passed over
        }
        if (i >= text.size()) {
            return false;
        }
        if (text[i] == close) {
            return true;
        }
        std::string name;
        if (open == '{') {
            const std::size_t nameEnd = ValueEnd(text, i);
            if (text[i] != '"' || nameEnd == npos) {
                return false;
            }
            name = DecodeJsonString(text.substr(i + 1, nameEnd - i - 2));
            i = SkipSpace(text, nameEnd);
            if (i >= text.size() || text[i] != ':') {
                return false;
            }
            i = SkipSpace(text, i + 1);
        }
        const std::size_t end = ValueEnd(text, i);
        if (end == npos) {
            return false;
        }
        each(name, i, end);
        i = end;
    }
}

// Where the value of the first `"name":` in the text begins, or npos.
std::size_t MemberValue(const std::string& text, const std::string& name) {
    const std::string key = KeyText(name);
    const std::size_t at = text.find(key);
    return at == npos ? npos : SkipSpace(text, at + key.size());
}

bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == npos;
}

std::string StringValue(const std::string& raw) {
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        return DecodeJsonString(raw.substr(1, raw.size() - 2));
    }
    return raw;  // a bare value (a number)
}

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
