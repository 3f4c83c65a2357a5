// Arbitrary history files through the read-back, and records that never split.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chat/chat_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    ParseChatHistory(file);

    // The input split in two as header and text: written, it reads back as one record.
    const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    const bool own = size > 1 && (data[1] & 1) != 0;
    const std::string record = FormatChatRecord(own, file.substr(0, cut), file.substr(cut));
    const std::vector<ChatRecord> records = ParseChatHistory(record);
    if (records.size() != 1 || (own && !records[0].own)) {
        __builtin_trap();
    }
    return 0;
}
