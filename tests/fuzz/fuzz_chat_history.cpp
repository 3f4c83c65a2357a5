// Arbitrary history files through the read-back, where records begin
// whichever pieces the bytes come in, and records written from arbitrary
// names and texts, which read back as written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "history/chat_history.h"

namespace {

// A line break or "<br/>" reads back as CR LF; other texts read back as they were.
bool Plain(const std::string& text) { return text.find_first_of("\r\n<") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::vector<ChatRecord> all = ParseChatHistory(file);
    ChatRecordStarts whole, pieces;
    whole.Feed(file);
    whole.End();
    const std::size_t half = size / 2;
    pieces.Feed(std::string_view(file).substr(0, half));
    pieces.Feed(std::string_view(file).substr(half));
    pieces.End();
    if (whole.Starts() != pieces.Starts() || whole.Starts().size() != all.size()) {
        __builtin_trap();
    }

    // The input cut in four as two names and two texts: the two records
    // written read back as two, each as own as it was written.
    std::size_t cuts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        cuts[i] = size > i ? data[i] % (size + 1) : 0;
    }
    std::sort(std::begin(cuts), std::end(cuts));
    const std::string parts[4] = {file.substr(0, cuts[0]), file.substr(cuts[0], cuts[1] - cuts[0]),
                                  file.substr(cuts[1], cuts[2] - cuts[1]), file.substr(cuts[2])};
    const bool own[2] = {size > 3 && (data[3] & 1) != 0, size > 3 && (data[3] & 2) != 0};
    LocalClock clock;
    std::string written;
    std::string headers[2];
    for (int i = 0; i < 2; ++i) {
        headers[i] = FormatHistoryHeader(parts[2 * i], clock);
        written += FormatChatRecord(own[i], headers[i], parts[2 * i + 1]);
    }
    const std::vector<ChatRecord> records = ParseChatHistory(written);
    if (records.size() != 2) {
        __builtin_trap();
    }
    for (int i = 0; i < 2; ++i) {
        if (records[i].own != own[i] || (Plain(headers[i]) && records[i].header != headers[i]) ||
            (Plain(parts[2 * i + 1]) && records[i].text != parts[2 * i + 1])) {
            __builtin_trap();
        }
    }
    return 0;
}
