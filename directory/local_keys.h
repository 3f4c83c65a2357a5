#pragma once
// Local keys: a name for each contact that lasts across sessions, since
// nothing the service gives does (a real account's contacts all have Uin 0
// and a new user name at every login). The keys of earlier sessions are kept
// with what was last seen of each contact, and a new session's contacts are
// matched against them:
// - a non-zero Uin that no other contact of the session has is its own key
//   (the files of accounts whose Uins are real keep their names);
// - else the earlier key whose remark name, nickname, AttrStatus, sex,
//   province and city are all the same; else one where only the nickname,
//   or only the remark name, changed. A match counts only when it is unique
//   both ways: one earlier key for the contact, and no other contact of the
//   session that fits that key as well;
// - else a new key, which is never a name already in use (a key of the
//   file, of the session, or a file found on disk), so that a history may
//   start anew but is never merged with another's.
// Two contacts of a session never share a key.
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "directory/contact_record.h"

// What the key file keeps of one contact.
struct KnownContact {
    std::string key, remarkName, nickName, attrStatus, sex, province, city;
};

class LocalKeys {
public:
    // Tells whether a key already names a file (a history or a head image).
    using NameInUse = std::function<bool(const std::string& key)>;

    LocalKeys(std::vector<KnownContact> earlier, NameInUse nameInUse);

    // Gives every contact of the list its key, the session's contacts so far
    // counted for the uniqueness of Uins and matches.
    void Assign(std::vector<ContactRecord>& contacts);
    // The contact kept its key and changed what else is known of it.
    void Update(const ContactRecord& contact);
    // Every key known, the session's contacts as last seen, to be saved.
    const std::vector<KnownContact>& Entries() const { return m_entries; }

private:
    std::string NewKey();
    void Take(std::size_t entry, const ContactRecord& contact);
    void TakeKey(ContactRecord& contact, const std::string& key);

    std::vector<KnownContact> m_entries;
    std::vector<bool> m_taken;  // by a contact of this session
    std::unordered_map<std::string, std::size_t> m_entryOfKey;
    std::unordered_set<std::string> m_sessionUins;  // the Uins taken as keys
    NameInUse m_nameInUse;
    unsigned long m_nextKey = 1;
};

// The key file: a first line, one line per contact, a last line with the
// count. Values are escaped so that none holds a tab or a line end.
std::string KeyFileText(const std::vector<KnownContact>& entries);
// The entries of a whole file; false (and none) when the file is cut,
// garbled or not a key file. A key may come once only.
bool ReadKeyFile(const std::string& text, std::vector<KnownContact>& entries);

// What the key file keeps of a contact.
KnownContact KnownContactOf(const ContactRecord& contact);
