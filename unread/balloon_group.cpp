#include "unread/balloon_group.h"

#include <algorithm>
#include <set>

bool BalloonGroup::Add(const std::string& userName, const std::string& displayName, const std::string& text,
                       std::int64_t nowMs) {
    m_messages.push_back(Message{userName, displayName, text});
    if (m_openedMs) {
        return false;
    }
    m_openedMs = nowMs;
    return true;
}

void BalloonGroup::Forget(const std::string& userName) {
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(),
                                    [&](const Message& m) { return m.userName == userName; }),
                     m_messages.end());
}

std::optional<std::int64_t> BalloonGroup::DueIn(std::int64_t nowMs) const {
    if (!m_openedMs) {
        return std::nullopt;
    }
    return std::max<std::int64_t>(0, *m_openedMs + kGroupMs - nowMs);
}

std::optional<Balloon> BalloonGroup::TakeDue(std::int64_t nowMs, bool withText) {
    if (!m_openedMs || nowMs - *m_openedMs < kGroupMs) {
        return std::nullopt;
    }
    m_openedMs.reset();
    std::vector<Message> messages;
    messages.swap(m_messages);
    if (messages.empty()) {
        return std::nullopt;
    }
    const Message& first = messages.front();
    const Message& last = messages.back();
    // An empty text would take a balloon away instead of showing one.
    const std::string lastText = last.text.empty() ? " " : last.text;
    const std::string count = std::to_string(messages.size()) + " 条消息";
    std::set<std::string> senders;
    for (const Message& m : messages) {
        senders.insert(m.userName);
    }
    if (!withText) {
        const std::string who =
            senders.size() == 1 ? first.displayName : first.displayName + " 等 " + std::to_string(senders.size()) + " 人";
        return Balloon{who, "发来 " + count};
    }
    if (messages.size() == 1) {
        return Balloon{first.displayName, lastText};
    }
    if (senders.size() == 1) {
        return Balloon{first.displayName + " 发来 " + count, lastText};
    }
    return Balloon{first.displayName + " 等 " + std::to_string(senders.size()) + " 人发来 " + count,
                   last.displayName + "：" + lastText};
}
