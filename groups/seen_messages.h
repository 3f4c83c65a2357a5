#pragma once
// The messages shown in this run, by MsgId, with the chat each went to: a
// revoke names the message it takes back, and its notice goes to that chat
// only when the message was shown here. The oldest are forgotten past a
// bound. Any thread; its own lock.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class SeenMessages {
public:
    explicit SeenMessages(std::size_t capacity = 5000) : m_capacity(capacity) {}

    // A message with an id shown in `chatUserName`'s chat.
    void Remember(const std::string& msgId, const std::string& chatUserName);
    // The chat the message went to; nothing when it was never shown here (or
    // long ago).
    std::optional<std::string> ChatOf(const std::string& msgId) const;
    // A new login's user names name nobody of the last one.
    void Clear();

private:
    std::size_t m_capacity;
    mutable std::mutex m_lock;
    std::deque<std::string> m_order;
    std::unordered_map<std::string, std::string> m_chats;
};

// The program's one record of what this login has shown.
SeenMessages& ShownMessages();
