// Arbitrary history files through the read-back, records that never split,
// and where records begin, whichever pieces the bytes come in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "history/chat_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::vector<ChatRecord> all = ParseChatHistory(file);
    ChatRecordStarts whole, pieces;
    whole.Feed(file);
    const std::size_t half = size / 2;
    pieces.Feed(std::string_view(file).substr(0, half));
    pieces.Feed(std::string_view(file).substr(half));
    if (whole.Starts() != pieces.Starts() || whole.Starts().size() != all.size()) {
        __builtin_trap();
    }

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
