// Arbitrary contents through the group message split, the mention check and the revoke reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "groups/group_message.h"
#include "groups/mention.h"
#include "groups/revoke_notice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const GroupMessageParts parts = SplitGroupContent(content);
    if (parts.senderUserName.size() + parts.text.size() > content.size()) {
        __builtin_trap();  // both parts come out of the content
    }
    if (!parts.senderUserName.empty() && parts.senderUserName[0] != '@') {
        __builtin_trap();
    }
    MentionsUser(content, {"a", parts.text.substr(0, 4)});
    if (const auto revoke = ReadRevokeNotice(content)) {
        if (revoke->revokedMsgId.empty() ||
            revoke->revokedMsgId.find_first_not_of("0123456789") != std::string::npos || revoke->notice.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
