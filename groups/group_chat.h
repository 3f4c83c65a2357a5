#pragma once
// What a group's record says of its members: the name the group is shown
// under, who a member is, and the names the user goes by there. Texts are
// the program's GB18030.
#include <string>
#include <vector>

#include "directory/contact_record.h"

// A contact's name as its row and its chat window show it: the display
// name; for a group without a name, its first three members' names.
std::string ShownName(const ContactRecord& contact);

// The group's member of that user name, or nullptr (not listed yet).
const GroupMember* FindMember(const ContactRecord& group, const std::string& userName);

// The names a mention of the user can use in the group: the user's name
// there (when set) and the own nickname.
std::vector<std::string> OwnNamesIn(const ContactRecord& group, const std::string& ownUserName,
                                    const std::string& ownNickName);

// The group's record with these members added (those not listed yet), or
// with its member list replaced.
ContactRecord WithMembersAdded(const ContactRecord& group, const GroupMembers& joined);
ContactRecord WithMembers(const ContactRecord& group, GroupMembers members);
