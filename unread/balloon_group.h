#pragma once
// Messages that become unread within a short time of each other make one
// notice balloon, so that a burst does not bury the user under balloons. A
// group opens with its first message; kGroupMs later its balloon is due:
// that message alone ("<name>" over its text), or a summary such as
// "老板超 等 2 人发来 3 条消息" over the last message's text. Notices that
// keep what messages say to themselves name the sender(s) over the count
// alone ("发来 3 条消息"). A quiet contact's messages are never added.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Balloon {
    std::string title;
    std::string text;
};

class BalloonGroup {
public:
    static constexpr std::int64_t kGroupMs = 2000;

    // A message became unread at nowMs (text already cut to its notice
    // length). True when it opened a group, whose balloon is due kGroupMs
    // later. Take the balloon of a group that is due before adding to it.
    bool Add(const std::string& userName, const std::string& displayName, const std::string& text,
             std::int64_t nowMs);
    // The contact's messages have been read: they need no notice any more.
    void Forget(const std::string& userName);
    // Milliseconds until the open group is due (0 when it is), or nothing
    // when no group is open.
    std::optional<std::int64_t> DueIn(std::int64_t nowMs) const;
    // The balloon of a group that is due; the group is closed. Nothing when
    // no group is due, or when all of its messages have been read. Without
    // `withText` no message's text is in it.
    std::optional<Balloon> TakeDue(std::int64_t nowMs, bool withText = true);

private:
    struct Message {
        std::string userName, displayName, text;
    };
    std::vector<Message> m_messages;
    std::optional<std::int64_t> m_openedMs;
};
