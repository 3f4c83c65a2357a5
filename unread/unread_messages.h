#pragma once
// Which contacts have messages the user has not seen yet. A message is unread
// when it arrives while its chat window is not the foreground window; the
// activation of that window reads all of its contact's messages. Contacts are
// known by their user names. Used on the windows' thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct UnreadContact {
    std::string userName;
    std::string displayName;   // as the contact's row shows it
    int count = 0;             // messages not read yet
    std::int64_t lastTimeMs = 0;  // when the last of them arrived, on the caller's clock
    std::string lastText;      // the first kTextChars characters of its text
    bool mentioned = false;    // one of them mentions the user
    bool loud = false;         // one of them asks for the user's attention
    bool quiet = false;        // the last of them calls nobody (a quiet contact's, a group's only counted): no balloon for it
};

// What the tray and the balloons say of a contact's unread messages: its
// name, with "[有人@我]" in front while one of them mentions the user.
std::string UnreadNoticeName(const UnreadContact& contact);


class UnreadMessages {
public:
    static constexpr std::size_t kTextChars = 40;

    enum class Change { Arrived, Read, Renamed };
    // Told after every change, with the contact it concerns.
    using Listener = std::function<void(const std::string& userName, Change change)>;
    void SetListener(Listener listener) { m_listener = std::move(listener); }

    // A message for the contact has arrived. When its chat window is the
    // foreground window (inFront) the user sees it at once: nothing changes.
    // Returns the contact's unread count afterwards. A quiet message (a quiet
    // contact's, a group's that mentions nobody) counts like any other but calls nobody;
    // one that mentions the user is told as such until the contact is read.
    int Arrive(const std::string& userName, const std::string& displayName, const std::string& text,
               std::int64_t timeMs, bool inFront, bool quiet = false, bool mention = false);
    // The contact's chat window has been activated. False when nothing of
    // the contact was unread.
    bool Read(const std::string& userName);
    // The contact is known by another user name from now on (a new
    // session's); its unread messages go with it, in their place. The
    // listener is told with the new name.
    void Rename(const std::string& from, const std::string& to);

    int Count(const std::string& userName) const;
    // Unread messages of all contacts.
    int Total() const;
    // Whether some unread message asks for the user's attention (the icon's blinking).
    bool WantsAttention() const;
    // The contacts with unread messages, in the order they became unread; a
    // contact read and unread again goes to the end.
    const std::vector<UnreadContact>& Contacts() const { return m_contacts; }
    // The contact that became unread first, or nullptr.
    const UnreadContact* First() const { return m_contacts.empty() ? nullptr : &m_contacts.front(); }
    const UnreadContact* Find(const std::string& userName) const;

private:
    // The contact's place in m_contacts, or m_contacts.size().
    std::size_t IndexOf(const std::string& userName) const;

    std::vector<UnreadContact> m_contacts;
    Listener m_listener;
};
