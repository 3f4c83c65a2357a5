#pragma once
// One contact as the program knows it during a session: what the service
// gives (all text in GB18030; numbers as the service wrote them), the
// session's user name among them, and the local key that names the
// contact's files across sessions. The list's rows, the chat windows, the
// history, the head images, the unread marks and the sends all take their
// contact from this record.
#include <memory>
#include <string>
#include <vector>

#include "groups/group_message.h"

// A member of a group as the group's record lists it.
struct GroupMember {
    std::string userName;
    std::string nickName;
    std::string displayName;  // the member's name in that group, often empty
};
using GroupMembers = std::vector<GroupMember>;

struct ContactRecord {
    std::string uin;         // "0" for every contact of a real account
    std::string userName;    // this session's name of the contact; a new one at each login
    std::string nickName;    // the contact's own name, may change at any time
    std::string remarkName;  // the user's label, may be empty
    std::string headImgUrl;  // a path on WebOrigin
    std::string signature;
    std::string sex;         // "0", "1" or "2" as given
    std::string province, city;
    std::string attrStatus;  // a number that stays across sessions in practice
    std::string verifyFlag;  // not "0" (or empty) for an official account
    std::string key;         // the local key; empty until one is given
    // A group's: the id its members are asked with, and its members (none
    // until the service has listed them; shared, since records are copied).
    std::string encryChatRoomId;
    std::shared_ptr<const GroupMembers> members;

    // The remark name when there is one, else the nickname.
    const std::string& DisplayName() const { return remarkName.empty() ? nickName : remarkName; }
    bool IsOfficialAccount() const { return !verifyFlag.empty() && verifyFlag != "0"; }
    bool IsGroup() const { return IsGroupUserName(userName); }
};
