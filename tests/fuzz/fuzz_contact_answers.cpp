// Arbitrary batch-contact answers and sync answers through the contact
// readers: whole or nothing, every record and every group member naming its
// contact, every group message's member taken from a group's message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "groups/group_message.h"
#include "service/contact_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::vector<ContactRecord> contacts;
    const auto namesEveryone = [](const ContactRecord& c) {
        if (c.userName.empty()) return false;
        if (c.members) {
            for (const GroupMember& m : *c.members) {
                if (m.userName.empty()) return false;
            }
        }
        return true;
    };
    if (ReadBatchContactAnswer(answer, contacts)) {
        for (const ContactRecord& c : contacts) {
            if (!namesEveryone(c)) __builtin_trap();
        }
    } else if (!contacts.empty()) {
        __builtin_trap();
    }
    ContactChanges changes;
    if (ReadContactChanges(answer, changes)) {
        for (const ContactRecord& c : changes.modified) {
            if (!namesEveryone(c)) __builtin_trap();
        }
        for (const ContactRecord& c : changes.memberLists) {
            if (!namesEveryone(c)) __builtin_trap();
        }
        for (const ContactChanges::GroupSender& s : changes.groupSenders) {
            if (!IsGroupUserName(s.group) || s.member.size() < 2 || s.member[0] != '@') __builtin_trap();
        }
        if (changes.senders.size() != changes.recipients.size()) __builtin_trap();
    } else if (!changes.modified.empty() || !changes.deleted.empty()) {
        __builtin_trap();
    }
    return 0;
}
