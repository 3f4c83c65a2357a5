#include "directory/contact_book.h"

#include <algorithm>

#include "directory/contact_directory.h"
#include "files/file_io.h"
#include "files/program_folder.h"
#include "history/chat_history.h"
#include "platform/file_system.h"

namespace {

bool FileExists(const std::string& path) {
    std::FILE* file = path.empty() ? nullptr : OpenFile(path, "rb");
    if (file != nullptr) {
        std::fclose(file);
    }
    return file != nullptr;
}

}  // namespace

std::string KeyFilePath() { return InProgramFolder("contact_keys.dat"); }

bool KeyNamesAFile(const std::string& key) {
    return FileExists(ChatHistoryPath(key)) || FileExists(HeadImagePath(key));
}

ContactBook& SessionContacts() {
    static ContactBook book;
    return book;
}

void ContactBook::StartSession(std::vector<ContactRecord> contacts) {
    std::stable_partition(contacts.begin(), contacts.end(),
                          [](const ContactRecord& c) { return !c.IsOfficialAccount(); });
    std::string text;
    std::vector<KnownContact> earlier;
    if (ReadWholeFile(KeyFilePath(), text)) {
        ReadKeyFile(text, earlier);
    }
    auto keys = std::make_unique<LocalKeys>(std::move(earlier), KeyNamesAFile);
    keys->Assign(contacts);
    std::lock_guard<std::mutex> guard(m_lock);
    m_keys = std::move(keys);
    m_contacts = std::move(contacts);
    Index();
    SaveKeys();
}

void ContactBook::Index() {
    m_ofUserName.clear();
    m_ofKey.clear();
    for (std::size_t i = 0; i < m_contacts.size(); ++i) {
        m_ofUserName.emplace(m_contacts[i].userName, i);  // the first of a user name wins
        m_ofKey.emplace(m_contacts[i].key, i);
    }
}

void ContactBook::SaveKeys() const {
    // Whole or not at all: a cut file would be taken for no file at all.
    ReplaceWholeFile(KeyFilePath(), KeyFileText(m_keys->Entries()));
}

std::vector<ContactRecord> ContactBook::All() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_contacts;
}

std::optional<ContactRecord> ContactBook::OfUserName(const std::string& userName) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto at = m_ofUserName.find(userName);
    return at == m_ofUserName.end() ? std::nullopt : std::optional<ContactRecord>(m_contacts[at->second]);
}

std::optional<ContactRecord> ContactBook::OfKey(const std::string& key) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto at = m_ofKey.find(key);
    return at == m_ofKey.end() ? std::nullopt : std::optional<ContactRecord>(m_contacts[at->second]);
}

ContactRecord ContactBook::Put(ContactRecord contact) {
    std::vector<ContactRecord> one;
    one.push_back(std::move(contact));
    return std::move(PutAll(std::move(one)).front());
}

std::vector<ContactRecord> ContactBook::PutAll(std::vector<ContactRecord> contacts) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_keys) {
        m_keys = std::make_unique<LocalKeys>(std::vector<KnownContact>(), KeyNamesAFile);
    }
    // A group's record without its members (as the directory lists it)
    // leaves the members known.
    const auto keepMembers = [](ContactRecord& contact, const ContactRecord& before) {
        if (!contact.members) contact.members = before.members;
        if (contact.encryChatRoomId.empty()) contact.encryChatRoomId = before.encryChatRoomId;
    };
    // Known contacts change in place; new ones are given their keys together.
    std::vector<ContactRecord> fresh;
    std::unordered_map<std::string, std::size_t> freshOf;
    for (ContactRecord& contact : contacts) {
        const auto known = m_ofUserName.find(contact.userName);
        if (known != m_ofUserName.end()) {
            ContactRecord& before = m_contacts[known->second];
            contact.key = before.key;
            keepMembers(contact, before);
            before = contact;
            m_keys->Update(contact);
            continue;
        }
        const auto [at, isNew] = freshOf.emplace(contact.userName, fresh.size());
        if (isNew) {
            fresh.push_back(contact);
        } else {
            keepMembers(contact, fresh[at->second]);
            fresh[at->second] = contact;
        }
    }
    if (!fresh.empty()) {
        m_keys->Assign(fresh);
        for (ContactRecord& contact : fresh) {
            // People stay before the official accounts.
            auto at = m_contacts.end();
            if (!contact.IsOfficialAccount()) {
                at = std::find_if(m_contacts.begin(), m_contacts.end(),
                                  [](const ContactRecord& c) { return c.IsOfficialAccount(); });
            }
            m_contacts.insert(at, std::move(contact));
        }
        Index();
    }
    SaveKeys();
    for (ContactRecord& contact : contacts) {
        contact = m_contacts[m_ofUserName.at(contact.userName)];  // as kept, in the order given
    }
    return contacts;
}

std::optional<ContactRecord> ContactBook::Remove(const std::string& userName) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto at = m_ofUserName.find(userName);
    if (at == m_ofUserName.end()) {
        return std::nullopt;
    }
    ContactRecord gone = m_contacts[at->second];
    m_contacts.erase(m_contacts.begin() + at->second);
    Index();
    return gone;
}
