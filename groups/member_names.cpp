#include "groups/member_names.h"

std::string MemberShownName(const std::string& displayNameInGroup, const std::string& nickName,
                            const std::string& directoryName, const std::string& userName) {
    for (const std::string* name : {&displayNameInGroup, &nickName, &directoryName}) {
        if (!name->empty()) {
            return *name;
        }
    }
    return userName;
}

std::string UnnamedGroupName(const std::vector<std::string>& memberNames) {
    std::string name;
    int taken = 0;
    for (const std::string& member : memberNames) {
        if (member.empty()) {
            continue;
        }
        if (taken > 0) {
            name += "、";
        }
        name += member;
        if (++taken == 3) {
            break;
        }
    }
    return name;
}
