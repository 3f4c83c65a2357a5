#include "search/history_search.h"

#include "files/program_folder.h"
#include "history/chat_history.h"
#include "platform/file_system.h"
#include "platform/stop_signal.h"
#include "text/local_text.h"

namespace {

const char kHistoryExtension[] = ".rec";

// Whether the record's matches go on to be looked for.
bool GiveMatches(const std::string& key, std::size_t number, const ChatRecord& record, const TextMatcher& matcher,
                 bool everyMatch, FoldedText& text, const std::function<bool(HistoryMatch&&)>& found) {
    FoldText(record.text, text);
    for (std::size_t at = matcher.FindIn(text); at != std::u16string::npos;
         at = matcher.FindIn(text, at + matcher.Length())) {
        HistoryMatch match;
        match.key = key;
        match.record = number;
        match.position = at;
        match.length = matcher.Length();
        match.own = record.own;
        match.header = record.header;
        match.around = TextAroundMatch(text, at, matcher.Length());
        if (!found(std::move(match))) {
            return false;
        }
        if (!everyMatch) {
            break;
        }
    }
    return true;
}

}  // namespace

bool SearchChatHistory(const std::string& key, const TextMatcher& matcher, bool everyMatch,
                       const std::function<bool(HistoryMatch&&)>& found, const StopSignal* stop) {
    FoldedText text;
    return ReadChatHistory(key, [&](std::size_t number, const ChatRecord& record) {
        return !(stop && stop->Stopped()) && GiveMatches(key, number, record, matcher, everyMatch, text, found);
    });
}

std::string HeaderTime(const std::string& header) {
    const std::string open = "（", close = "）";
    // The mark of a send broken off comes after the time.
    if (header.size() > kNotSentMark.size() &&
        header.compare(header.size() - kNotSentMark.size(), kNotSentMark.size(), kNotSentMark) == 0) {
        return HeaderTime(header.substr(0, header.size() - kNotSentMark.size()));
    }
    std::size_t at = std::string::npos;
    for (std::size_t found = FindInLocalText(header, open); found != std::string::npos;
         found = FindInLocalText(header, open, found + open.size())) {
        at = found;
    }
    const std::size_t end = at == std::string::npos ? at : FindInLocalText(header, close, at + open.size());
    return end == std::string::npos ? header : header.substr(at + open.size(), end - at - open.size());
}

std::vector<std::string> StoredHistoryKeys() {
    std::vector<std::string> keys;
    const std::size_t extension = sizeof(kHistoryExtension) - 1;
    for (const std::string& name : FilesInFolder(InProgramFolder("chat"))) {
        if (name.size() > extension && name.compare(name.size() - extension, extension, kHistoryExtension) == 0) {
            std::string key = name.substr(0, name.size() - extension);
            if (!ChatHistoryPath(key).empty()) {
                keys.push_back(std::move(key));
            }
        }
    }
    return keys;
}
