// Arbitrary contact.dat contents and directory pages: taken whole or not at
// all, and what is taken writes back to the same records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "service/contact_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ContactPage page;
    if (!ReadContactFile(text, page)) {
        if (!page.contacts.empty()) __builtin_trap();
        return 0;
    }
    if (page.texts.size() != page.contacts.size()) __builtin_trap();
    ContactPage again;
    if (!ReadContactFile(ContactFileText(page.texts), again) || again.contacts.size() != page.contacts.size()) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < page.contacts.size(); ++i) {
        if (again.contacts[i].userName != page.contacts[i].userName) __builtin_trap();
    }
    return 0;
}
