// Arbitrary sync answers through the reading of keys and messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "service/sync_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    SyncedAnswer read;
    const SyncAnswerKind kind = ReadSyncAnswer(answer, read);
    for (const SyncKeys* keys : {&read.syncKey, &read.syncCheckKey}) {
        for (const SyncKeys::Pair& pair : keys->list) {
            for (const std::string* digits : {&pair.key, &pair.val}) {
                if (digits->empty() || digits->size() > answer.size() ||
                    digits->find_first_not_of("0123456789") != std::string::npos) {
                    __builtin_trap();  // a key is digits out of the answer
                }
            }
        }
    }
    if (kind != SyncAnswerKind::Whole && (!read.messages.empty() || !read.syncKey.list.empty())) {
        __builtin_trap();  // an answer that is not whole brings nothing
    }
    return 0;
}
