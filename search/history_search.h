#pragma once
// Searching the stored histories: one contact's whole file (not only what
// its chat view holds), or every history in the program folder. Files are
// read in pieces through the history's own reader, so a long history is
// never held whole; records are known by their number in the file, the one
// a chat view pages by. Portable; may run on any thread, each search with
// its own state.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "search/text_match.h"

class StopSignal;

struct HistoryMatch {
    std::string key;            // the history's contact key (its file's name)
    std::size_t record = 0;     // the record's number in the file, the first 0
    std::size_t position = 0;   // where the match begins in the record's text, in view positions
    std::size_t length = 0;     // the match's length in positions
    bool own = false;           // the record is the user's own message
    std::string header;         // the record's header: who wrote, and when
    std::string around;         // the text around the match, on one line
};

// Gives each match in the history of `key` to `found`, in the file's order:
// every match of a record (everyMatch), or its first only. Stops early when
// `found` gives false or `stop` (may be null) is raised. False when the file
// cannot be read (a missing history has nothing to find, and gives false).
bool SearchChatHistory(const std::string& key, const TextMatcher& matcher, bool everyMatch,
                       const std::function<bool(HistoryMatch&&)>& found, const StopSignal* stop = nullptr);

// The time a record's header carries (the text within its last "（" … "）"),
// or the header whole when it carries none.
std::string HeaderTime(const std::string& header);

// The contact keys of every history in the program folder ("chat/<key>.rec").
std::vector<std::string> StoredHistoryKeys();
