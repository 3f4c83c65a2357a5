#include "unread/chat_cycle.h"

#include <algorithm>

std::string NextChatToVisit(const std::vector<std::string>& open, const UnreadMessages& unread,
                            const std::string& current, bool forward) {
    std::vector<std::string> waiting;
    for (const UnreadContact& contact : unread.Contacts()) {
        if (contact.userName != current && std::find(open.begin(), open.end(), contact.userName) != open.end()) {
            waiting.push_back(contact.userName);
        }
    }
    if (!waiting.empty()) {
        return forward ? waiting.front() : waiting.back();
    }
    const auto at = std::find(open.begin(), open.end(), current);
    if (open.empty() || (at != open.end() && open.size() == 1)) {
        return std::string();
    }
    if (at == open.end()) {
        return forward ? open.front() : open.back();
    }
    const std::size_t i = std::size_t(at - open.begin());
    return open[(i + (forward ? 1 : open.size() - 1)) % open.size()];
}
