#pragma once
// The session's contacts: every record of the directory with its local key,
// found by the session's user name or by the key. The window thread changes
// it (a new session's directory, a contact added, changed or removed);
// any thread reads copies of its records, under its lock.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "directory/contact_record.h"
#include "directory/local_keys.h"

class ContactBook {
public:
    // A new session's directory, in the service's order with the official
    // accounts after the people. Each contact gets its key from the key file
    // (a missing or damaged one gives new keys, never an existing file's
    // name), which is then written anew, whole.
    void StartSession(std::vector<ContactRecord> contacts);
    std::vector<ContactRecord> All() const;
    std::optional<ContactRecord> OfUserName(const std::string& userName) const;
    std::optional<ContactRecord> OfKey(const std::string& key) const;
    // A contact added or changed: one already known by its user name keeps
    // its key, a new one is given one. The record as kept.
    ContactRecord Put(ContactRecord contact);
    // Many at once, in order, the key file written once: the records as kept.
    std::vector<ContactRecord> PutAll(std::vector<ContactRecord> contacts);
    // A contact gone from the list; its record, if it was there.
    std::optional<ContactRecord> Remove(const std::string& userName);

private:
    void SaveKeys() const;
    void Index();

    mutable std::mutex m_lock;
    std::vector<ContactRecord> m_contacts;
    std::unordered_map<std::string, std::size_t> m_ofUserName, m_ofKey;
    std::unique_ptr<LocalKeys> m_keys;
};

// The program's one book of the current session's contacts.
ContactBook& SessionContacts();

// Beside contact.dat.
std::string KeyFilePath();
// A key that already names a history or a head image.
bool KeyNamesAFile(const std::string& key);
