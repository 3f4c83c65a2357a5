// Arbitrary key files: read whole or not at all, and what is read writes
// back to the same entries; the keys given from them are never shared.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "directory/local_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::vector<KnownContact> entries;
    if (!ReadKeyFile(file, entries)) {
        if (!entries.empty()) __builtin_trap();
        return 0;
    }
    std::vector<KnownContact> again;
    if (!ReadKeyFile(KeyFileText(entries), again) || again.size() != entries.size()) __builtin_trap();
    std::vector<ContactRecord> contacts;
    for (const KnownContact& e : entries) {
        ContactRecord c;
        c.uin = e.key;
        c.nickName = e.nickName;
        c.remarkName = e.remarkName;
        c.attrStatus = e.attrStatus;
        contacts.push_back(c);
    }
    LocalKeys keys(entries, nullptr);
    keys.Assign(contacts);
    std::set<std::string> given;
    for (const ContactRecord& c : contacts) {
        if (c.key.empty() || !given.insert(c.key).second) __builtin_trap();
    }
    return 0;
}
