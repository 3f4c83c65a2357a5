#include "groups/seen_messages.h"

void SeenMessages::Remember(const std::string& msgId, const std::string& chatUserName) {
    if (msgId.empty() || m_capacity == 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_chats.emplace(msgId, chatUserName).second) {
        return;
    }
    m_order.push_back(msgId);
    if (m_order.size() > m_capacity) {
        m_chats.erase(m_order.front());
        m_order.pop_front();
    }
}

std::optional<std::string> SeenMessages::ChatOf(const std::string& msgId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto at = m_chats.find(msgId);
    if (at == m_chats.end()) {
        return std::nullopt;
    }
    return at->second;
}

void SeenMessages::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_order.clear();
    m_chats.clear();
}

SeenMessages& ShownMessages() {
    static SeenMessages shown;
    return shown;
}
