#include "search/history_search.h"

#include "files/file_io.h"
#include "files/program_folder.h"
#include "history/chat_history.h"
#include "platform/file_system.h"
#include "platform/stop_signal.h"
#include "text/local_text.h"

namespace {

// Pieces small enough that the first matches come while most of a long
// history is still unread.
constexpr std::size_t kPiece = 512 * 1024;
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
    const std::string path = ChatHistoryPath(key);
    if (path.empty()) {
        return false;
    }
    // Whole records only go to the reader: those whose next record has begun
    // in the bytes read, and at the end of the file the rest.
    ChatRecordStarts starts;
    std::string unparsed;           // the bytes from record number `parsed` on
    std::size_t parsed = 0;         // records given to the reader so far
    std::size_t unparsedFrom = 0;   // the file offset of unparsed's first byte
    std::string piece;
    std::size_t fileSize = 0;
    FoldedText text;
    bool more = true;
    while (more) {
        if (stop && stop->Stopped()) {
            return true;
        }
        if (!ReadFilePart(path, starts.Size(), kPiece, piece, fileSize)) {
            return false;
        }
        starts.Feed(piece);
        unparsed += piece;
        // Bytes appended meanwhile belong to records after those searched.
        more = !piece.empty() && starts.Size() < fileSize;
        const std::vector<std::size_t>& at = starts.Starts();
        const std::size_t whole = more ? (at.empty() ? 0 : at.size() - 1) : at.size();
        if (whole <= parsed) {
            continue;
        }
        const std::size_t end = whole < at.size() ? at[whole] : starts.Size();
        const std::vector<ChatRecord> records = ParseChatHistory(unparsed.substr(0, end - unparsedFrom));
        for (std::size_t i = 0; i < records.size() && i < whole - parsed; ++i) {
            if (!GiveMatches(key, parsed + i, records[i], matcher, everyMatch, text, found)) {
                return true;
            }
        }
        unparsed.erase(0, end - unparsedFrom);
        unparsedFrom = end;
        parsed = whole;
    }
    return true;
}

std::string HeaderTime(const std::string& header) {
    const std::string open = "（", close = "）";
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
