#include "groups/group_message.h"

#include "text/local_text.h"

namespace {
const char kSeparator[] = ":<br/>";
}  // namespace

GroupMessageParts SplitGroupContent(const std::string& content) {
    GroupMessageParts parts;
    // Every byte of the separator is below 0x40, so no GB18030 character can
    // hold it as a trail byte; the search still walks characters to be sure.
    const std::size_t at = content.size() > 1 && content[0] == '@' ? FindInLocalText(content, kSeparator)
                                                                   : std::string::npos;
    if (at == std::string::npos || at < 2 ||
        content.find_first_of(" \t\r\n", 0) < at) {
        parts.text = content;
        return parts;
    }
    parts.senderUserName = content.substr(0, at);
    parts.text = content.substr(at + sizeof kSeparator - 1);
    return parts;
}

bool IsGroupUserName(const std::string& userName) {
    return userName.size() > 2 && userName[0] == '@' && userName[1] == '@';
}
