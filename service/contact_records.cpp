#include "service/contact_records.h"

#include <algorithm>

#include "groups/group_message.h"
#include "service/json_elements.h"
#include "text/gb18030.h"

namespace {

constexpr std::size_t npos = std::string::npos;

// A group's member list; false when it or a member in it is not whole or
// names nobody.
bool ReadMembers(const std::string& list, GroupMembers& members) {
    bool allWhole = true;
    const bool closed = Elements(list, 0, '[', [&](const std::string&, std::size_t b, std::size_t e) {
        const std::string object = list.substr(b, e - b);
        GroupMember member;
        const bool whole = Elements(object, 0, '{', [&](const std::string& name, std::size_t vb, std::size_t ve) {
            const std::string raw = object.substr(vb, ve - vb);
            if (raw.empty() || raw.front() != '"') return;
            if (name == "UserName") member.userName = StringValue(raw);
            else if (name == "NickName") member.nickName = Utf8ToGb18030(StringValue(raw));
            else if (name == "DisplayName") member.displayName = Utf8ToGb18030(StringValue(raw));
        });
        if (!whole || member.userName.empty()) {
            allWhole = false;
            return;
        }
        members.push_back(std::move(member));
    });
    return closed && allWhole;
}

// A record's string fields in GB18030, its numbers as written; a group's
// members when its record lists any.
bool ReadRecord(const std::string& text, std::size_t begin, std::size_t end, ContactRecord& record) {
    const std::string object = text.substr(begin, end - begin);
    ContactRecord read;
    std::string* const strings[] = {&read.userName, &read.nickName, &read.remarkName, &read.headImgUrl,
                                    &read.signature, &read.province, &read.city};
    const char* const stringNames[] = {"UserName", "NickName", "RemarkName", "HeadImgUrl",
                                       "Signature", "Province", "City"};
    std::string* const numbers[] = {&read.uin, &read.sex, &read.attrStatus, &read.verifyFlag};
    const char* const numberNames[] = {"Uin", "Sex", "AttrStatus", "VerifyFlag"};
    bool membersWhole = true;
    const bool whole = Elements(object, 0, '{', [&](const std::string& name, std::size_t b, std::size_t e) {
        const std::string raw = object.substr(b, e - b);
        if (name == "MemberList" && !raw.empty() && raw.front() == '[') {
            auto members = std::make_shared<GroupMembers>();
            membersWhole = ReadMembers(raw, *members);
            // A person's record lists nobody; an empty list says nothing of a group's members.
            if (!members->empty()) read.members = std::move(members);
            return;
        }
        if (name == "EncryChatRoomId" && !raw.empty() && raw.front() == '"') {
            read.encryChatRoomId = StringValue(raw);  // an id: kept as received
            return;
        }
        for (std::size_t i = 0; i < std::size(stringNames); ++i) {
            if (name == stringNames[i] && !raw.empty() && raw.front() == '"') {
                *strings[i] = Utf8ToGb18030(StringValue(raw));
            }
        }
        for (std::size_t i = 0; i < std::size(numberNames); ++i) {
            if (name == numberNames[i]) {
                *numbers[i] = StringValue(raw);
            }
        }
    });
    if (!whole || !membersWhole || read.userName.empty()) {
        return false;  // a record names its contact, or it is no record
    }
    record = std::move(read);
    return true;
}

// The top-level members of an answer that is one whole object.
bool Members(const std::string& answer, const ElementFn& each) { return Elements(answer, 0, '{', each); }

// Every record of the array at `at`, with its text; false when any is not whole.
bool ReadRecords(const std::string& text, std::size_t at, std::vector<ContactRecord>& records,
                 std::vector<std::string>* texts) {
    bool allWhole = true;
    const bool closed = Elements(text, at, '[', [&](const std::string&, std::size_t b, std::size_t e) {
        ContactRecord record;
        if (!ReadRecord(text, b, e, record)) {
            allWhole = false;
            return;
        }
        records.push_back(std::move(record));
        if (texts) texts->push_back(text.substr(b, e - b));
    });
    return closed && allWhole;
}

// The list named `listName` of a whole answer with "Ret" 0, and its count
// named `countName`, which must agree.
bool ReadCountedList(const std::string& answer, const char* listName, const char* countName,
                     std::vector<ContactRecord>& records, std::vector<std::string>* texts, std::string* seq) {
    std::size_t list = npos;
    std::string count;
    bool retZero = false;
    const bool whole = Members(answer, [&](const std::string& name, std::size_t b, std::size_t e) {
        if (name == "BaseResponse") {
            retZero = RetIsZero(answer.substr(b, e - b));
        } else if (name == listName) {
            list = b;
        } else if (name == countName) {
            count = answer.substr(b, e - b);
        } else if (seq && name == "Seq") {
            *seq = StringValue(answer.substr(b, e - b));
        }
    });
    if (!whole || !retZero || list == npos || !IsDigits(count)) {
        return false;
    }
    return ReadRecords(answer, list, records, texts) && std::to_string(records.size()) == count;
}

// A profile's field is a string, or an object {"Buff": string}.
std::string BuffValue(const std::string& raw) {
    if (!raw.empty() && raw.front() == '{') {
        std::string value;
        Elements(raw, 0, '{', [&](const std::string& name, std::size_t b, std::size_t e) {
            if (name == "Buff") value = StringValue(raw.substr(b, e - b));
        });
        return value;
    }
    return raw.empty() || raw.front() != '"' ? std::string() : StringValue(raw);
}

// The senders of the messages, and the chats a status message (MsgType 51,
// StatusNotifyCode 2) says the user read on the phone.
bool ReadMessageNews(const std::string& answer, std::size_t list, ContactChanges& changes) {
    bool whole = true;
    const bool closed = Elements(answer, list, '[', [&](const std::string&, std::size_t b, std::size_t e) {
        const std::string object = answer.substr(b, e - b);
        std::string from, to, type, code, notified, content;
        whole = Elements(object, 0, '{', [&](const std::string& name, std::size_t vb, std::size_t ve) {
                    const std::string value = StringValue(object.substr(vb, ve - vb));
                    if (name == "FromUserName") from = value;
                    else if (name == "ToUserName") to = value;
                    else if (name == "MsgType") type = value;
                    else if (name == "StatusNotifyCode") code = value;
                    else if (name == "StatusNotifyUserName") notified = value;
                    else if (name == "Content") content = value;
                }) && whole;
        if (!from.empty()) {
            changes.senders.push_back(from);
            changes.recipients.push_back(to);
        }
        if (IsGroupUserName(from)) {
            // The prefix is ASCII up to its separator: the UTF-8 content splits as the shown one will.
            const GroupMessageParts parts = SplitGroupContent(content);
            if (!parts.senderUserName.empty()) changes.groupSenders.push_back({from, parts.senderUserName});
        }
        if (type == "51") {
            for (std::size_t at = 0; at < notified.size();) {
                const std::size_t comma = std::min(notified.find(',', at), notified.size());
                const std::string chat = notified.substr(at, comma - at);
                if (code == "2" && !chat.empty()) changes.readOnPhone.push_back(chat);
                else if (IsGroupUserName(chat)) changes.namedGroups.push_back(chat);
                at = comma + 1;
            }
        }
    });
    return closed && whole;
}

}  // namespace

bool ReadContactPage(const std::string& answer, ContactPage& page) {
    ContactPage read;
    read.seq = "0";  // an answer that names no Seq has no page after it
    if (!ReadCountedList(answer, "MemberList", "MemberCount", read.contacts, &read.texts, &read.seq) ||
        !IsDigits(read.seq)) {
        return false;
    }
    page = std::move(read);
    return true;
}

bool ReadBatchContactAnswer(const std::string& answer, std::vector<ContactRecord>& contacts) {
    std::vector<ContactRecord> read;
    if (!ReadCountedList(answer, "ContactList", "Count", read, nullptr, nullptr)) {
        return false;
    }
    contacts = std::move(read);
    return true;
}

bool ReadContactChanges(const std::string& answer, ContactChanges& changes) {
    ContactChanges read;
    bool listsWhole = true;
    const bool whole = Members(answer, [&](const std::string& name, std::size_t b, std::size_t e) {
        if (name == "ModContactList") {
            listsWhole = ReadRecords(answer, b, read.modified, nullptr) && listsWhole;
        } else if (name == "ModChatRoomMemberList") {
            listsWhole = ReadRecords(answer, b, read.memberLists, nullptr) && listsWhole;
        } else if (name == "DelContactList") {
            std::vector<ContactRecord> gone;
            listsWhole = ReadRecords(answer, b, gone, nullptr) && listsWhole;
            for (const ContactRecord& c : gone) read.deleted.push_back(c.userName);
        } else if (name == "AddMsgList") {
            listsWhole = ReadMessageNews(answer, b, read) && listsWhole;
        } else if (name == "Profile") {
            const std::string profile = answer.substr(b, e - b);
            listsWhole = Elements(profile, 0, '{', [&](const std::string& field, std::size_t fb, std::size_t fe) {
                             if (field == "NickName") {
                                 read.ownNickName = Utf8ToGb18030(BuffValue(profile.substr(fb, fe - fb)));
                             } else if (field == "Signature") {
                                 read.ownSignature = Utf8ToGb18030(BuffValue(profile.substr(fb, fe - fb)));
                             }
                         }) && listsWhole;
        }
    });
    if (!whole || !listsWhole) {
        return false;
    }
    changes = std::move(read);
    return true;
}

std::vector<std::string> ReadRecentGroups(const std::string& initAnswer) {
    std::vector<ContactRecord> recent;
    bool listWhole = false;
    Members(initAnswer, [&](const std::string& name, std::size_t b, std::size_t) {
        if (name == "ContactList") listWhole = ReadRecords(initAnswer, b, recent, nullptr);
    });
    std::vector<std::string> groups;
    for (const ContactRecord& c : listWhole ? recent : std::vector<ContactRecord>()) {
        if (c.IsGroup()) groups.push_back(c.userName);
    }
    return groups;
}

std::string ContactFileText(const std::vector<std::string>& recordTexts) {
    std::string text = "{\n\"BaseResponse\": {\n\"Ret\": 0,\n\"ErrMsg\": \"\"\n},\n\"MemberCount\": " +
                       std::to_string(recordTexts.size()) + ",\n\"MemberList\": [";
    for (std::size_t i = 0; i < recordTexts.size(); ++i) {
        text += (i == 0 ? "\n" : ",\n") + recordTexts[i];
    }
    return Utf8ToGb18030(text + "\n],\n\"Seq\": 0\n}\n");
}

bool ReadContactFile(const std::string& fileText, ContactPage& directory) {
    return ReadContactPage(Gb18030ToUtf8(fileText), directory);
}
