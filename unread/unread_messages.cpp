#include "unread/unread_messages.h"

#include "text/local_text.h"

#include <algorithm>

std::size_t UnreadMessages::IndexOf(const std::string& userName) const {
    return std::size_t(std::find_if(m_contacts.begin(), m_contacts.end(),
                                     [&](const UnreadContact& c) { return c.userName == userName; }) -
                       m_contacts.begin());
}

const UnreadContact* UnreadMessages::Find(const std::string& userName) const {
    const std::size_t at = IndexOf(userName);
    return at < m_contacts.size() ? &m_contacts[at] : nullptr;
}

std::string UnreadNoticeName(const UnreadContact& contact) {
    return contact.mentioned ? "[有人@我]" + contact.displayName : contact.displayName;
}

bool UnreadMessages::WantsAttention() const {
    return std::any_of(m_contacts.begin(), m_contacts.end(), [](const UnreadContact& c) { return c.loud; });
}

int UnreadMessages::Arrive(const std::string& userName, const std::string& displayName, const std::string& text,
                           std::int64_t timeMs, bool inFront, bool quiet, bool mention) {
    const std::size_t at = IndexOf(userName);
    if (inFront) {
        return at < m_contacts.size() ? m_contacts[at].count : 0;
    }
    if (at == m_contacts.size()) {
        m_contacts.push_back(UnreadContact{userName, displayName, 0, 0, {}, false, false, false});
    }
    UnreadContact& contact = m_contacts[at];
    contact.displayName = displayName;
    ++contact.count;
    contact.lastTimeMs = timeMs;
    contact.lastText = LocalTextPrefix(text, kTextChars);
    contact.mentioned = contact.mentioned || mention;
    contact.loud = contact.loud || !quiet;
    contact.quiet = quiet;
    const int count = contact.count;
    if (m_listener) {
        m_listener(userName, Change::Arrived);
    }
    return count;
}

bool UnreadMessages::Read(const std::string& userName) {
    const std::size_t at = IndexOf(userName);
    if (at == m_contacts.size()) {
        return false;
    }
    m_contacts.erase(m_contacts.begin() + std::ptrdiff_t(at));
    if (m_listener) {
        m_listener(userName, Change::Read);
    }
    return true;
}

void UnreadMessages::Rename(const std::string& from, const std::string& to) {
    const std::size_t at = IndexOf(from);
    if (at == m_contacts.size() || from == to) {
        return;
    }
    const std::size_t taken = IndexOf(to);
    if (taken < m_contacts.size()) {  // the new name has messages of its own: one contact, one count
        m_contacts[taken].count += m_contacts[at].count;
        m_contacts.erase(m_contacts.begin() + std::ptrdiff_t(at));
    } else {
        m_contacts[at].userName = to;
    }
    if (m_listener) {
        m_listener(to, Change::Renamed);
    }
}

int UnreadMessages::Count(const std::string& userName) const {
    const UnreadContact* contact = Find(userName);
    return contact ? contact->count : 0;
}

int UnreadMessages::Total() const {
    int total = 0;
    for (const UnreadContact& c : m_contacts) {
        total += c.count;
    }
    return total;
}
