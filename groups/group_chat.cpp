#include "groups/group_chat.h"

#include "groups/member_names.h"

std::string ShownName(const ContactRecord& contact) {
    const std::string& name = contact.DisplayName();
    if (!name.empty() || !contact.IsGroup() || !contact.members) {
        return name;
    }
    std::vector<std::string> names;
    for (const GroupMember& member : *contact.members) {
        const std::string& memberName = member.displayName.empty() ? member.nickName : member.displayName;
        if (!memberName.empty()) {
            names.push_back(memberName);
        }
        if (names.size() == 3) {
            break;  // enough, however long the group
        }
    }
    return UnnamedGroupName(names);
}

const GroupMember* FindMember(const ContactRecord& group, const std::string& userName) {
    if (!group.members) {
        return nullptr;
    }
    for (const GroupMember& member : *group.members) {
        if (member.userName == userName) {
            return &member;
        }
    }
    return nullptr;
}

std::vector<std::string> OwnNamesIn(const ContactRecord& group, const std::string& ownUserName,
                                    const std::string& ownNickName) {
    std::vector<std::string> names;
    if (const GroupMember* own = FindMember(group, ownUserName); own && !own->displayName.empty()) {
        names.push_back(own->displayName);
    }
    names.push_back(ownNickName);
    return names;
}

ContactRecord WithMembersAdded(const ContactRecord& group, const GroupMembers& joined) {
    GroupMembers members = group.members ? *group.members : GroupMembers();
    for (const GroupMember& member : joined) {
        if (!FindMember(group, member.userName)) {
            members.push_back(member);
        }
    }
    return WithMembers(group, std::move(members));
}

ContactRecord WithMembers(const ContactRecord& group, GroupMembers members) {
    ContactRecord changed = group;
    changed.members = std::make_shared<const GroupMembers>(std::move(members));
    return changed;
}
