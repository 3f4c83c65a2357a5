// Arbitrary contact.dat contents through the directory reader and the lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "directory/contact_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    ContactDirectory directory;
    ParseContactDirectory(file, directory);
    const std::size_t n = directory.uins.size();
    if (directory.userNames.size() != n || directory.nickNames.size() != n || directory.headImgUrls.size() != n ||
        directory.remarkNames.size() != n) {
        __builtin_trap();  // the five lists always grow together
    }
    CUserProfile profile;
    FindContactProfile(file, n > 0 ? directory.uins[0] : std::string("1"), profile);
    return 0;
}
