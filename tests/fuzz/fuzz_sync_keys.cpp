// Arbitrary sync answers through the reading of keys and messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "service/sync_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    SyncKeys keys;
    std::vector<SyncedMessage> messages;
    const bool whole = ReadSyncAnswer(answer, keys, messages);
    for (const std::string& value : {keys.key1, keys.key2, keys.key3}) {
        if (value.size() > answer.size() || value.find_first_not_of("0123456789") != std::string::npos) {
            __builtin_trap();  // a key is digits out of the answer, or nothing
        }
    }
    if (!whole && !messages.empty()) {
        __builtin_trap();  // an answer that is not whole brings nothing
    }
    return 0;
}
