// Arbitrary batch-contact answers and sync answers through the contact
// readers: whole or nothing, every record naming its contact.
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/contact_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<ContactRecord> contacts;
    if (ReadBatchContactAnswer(answer, contacts)) {
        for (const ContactRecord& c : contacts) {
            if (c.userName.empty()) __builtin_trap();
        }
    } else if (!contacts.empty()) {
        __builtin_trap();
    }
    ContactChanges changes;
    if (ReadContactChanges(answer, changes)) {
        for (const ContactRecord& c : changes.modified) {
            if (c.userName.empty()) __builtin_trap();
        }
    } else if (!changes.modified.empty() || !changes.deleted.empty()) {
        __builtin_trap();
    }
    return 0;
}
