#pragma once
// The names shown for a group's members and for a group that has none of
// its own. Texts are the program's GB18030.
#include <string>
#include <vector>

// What a member's message is shown under: the member's name in that group,
// else the member's nickname, else the name the directory gives the person,
// else the user name itself (a member not known yet).
std::string MemberShownName(const std::string& displayNameInGroup, const std::string& nickName,
                            const std::string& directoryName, const std::string& userName);

// A group without a name is called after its first three members that have
// a name, joined with "、"; empty when none has one.
std::string UnnamedGroupName(const std::vector<std::string>& memberNames);
