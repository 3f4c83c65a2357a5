#include "history/chat_history.h"

#include <algorithm>

#include "platform/file_system.h"
#include "files/file_io.h"
#include "files/file_name.h"
#include "text/local_text.h"
#include "files/program_folder.h"

namespace {

const char kOwnMarker[] = "[SELF]";
const char kLineBreak[] = "<br/>";

// CR LF, a lone CR and a lone LF each become "<br/>", so that a record stays
// two lines whatever the text holds.
std::string OneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            line += kLineBreak;
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text[i] == '\n') {
            line += kLineBreak;
        } else {
            line.push_back(text[i]);
        }
    }
    return line;
}

std::string Shown(const std::string& line) { return ReplaceAllInLocalText(line, kLineBreak, "\r\n"); }

}  // namespace

std::string ChatHistoryPath(const std::string& key) {
    const std::string name = SafeFileName(key);
    return name.empty() ? name : InProgramFolder("chat") + kPathSeparator + name + ".rec";
}

std::string FormatHistoryHeader(const std::string& name, const LocalClock& clock) {
    return name + "（" + std::to_string(clock.year) + "-" + std::to_string(clock.month) + "-" +
           std::to_string(clock.day) + " " + std::to_string(clock.hour) + ":" + std::to_string(clock.minute) +
           ":" + std::to_string(clock.second) + "）";
}

std::string FormatChatRecord(bool own, const std::string& header, const std::string& text) {
    return (own ? kOwnMarker : "") + OneLine(header) + "\r\n" + OneLine(text) + "\r\n";
}

bool AppendChatHistory(const std::string& key, bool own, const std::string& header, const std::string& text) {
    const std::string path = ChatHistoryPath(key);
    return !path.empty() && AppendToFile(path, FormatChatRecord(own, header, text));
}

std::vector<ChatRecord> ParseChatHistory(const std::string& fileText) {
    std::vector<ChatRecord> records;
    bool headerNext = true;
    ForEachLine(fileText, [&](std::string_view view) {
        const std::string line(view);
        if (headerNext) {
            ChatRecord record;
            record.own = FindInLocalText(line, kOwnMarker) != std::string::npos;
            record.header = Shown(record.own ? ReplaceAllInLocalText(line, kOwnMarker, "") : line);
            records.push_back(std::move(record));
        } else {
            records.back().text = Shown(line);
        }
        headerNext = !headerNext;
    });
    return records;
}

std::vector<ChatRecord> LoadChatHistory(const std::string& key) {
    const std::string path = ChatHistoryPath(key);
    std::string text;
    if (path.empty() || !ReadWholeFile(path, text)) {
        return {};
    }
    return ParseChatHistory(text);
}

void ChatRecordStarts::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (m_lineBegins) {
            if (m_headerNext) {
                m_starts.push_back(m_size + i);
            }
            m_headerNext = !m_headerNext;
            m_lineBegins = false;
        }
        const std::size_t lf = bytes.find('\n', i);
        if (lf == std::string_view::npos) {
            break;
        }
        i = lf;
        m_lineBegins = true;
    }
    m_size += bytes.size();
}

ChatHistoryPage LoadChatHistoryPage(const std::string& key, std::size_t before, std::size_t count) {
    // Pieces small enough that a long history never has to be held whole.
    constexpr std::size_t kPiece = 256 * 1024;
    const std::string path = ChatHistoryPath(key);
    if (path.empty()) {
        return {};
    }
    ChatRecordStarts starts;
    std::string piece;
    std::size_t fileSize = 0;
    do {
        if (!ReadFilePart(path, starts.Size(), kPiece, piece, fileSize)) {
            return {};
        }
        starts.Feed(piece);
    } while (!piece.empty() && starts.Size() < fileSize);
    // Bytes appended meanwhile belong to records after those counted.
    const std::vector<std::size_t>& at = starts.Starts();
    const std::size_t end = std::min(before, at.size());
    ChatHistoryPage page;
    page.first = end - std::min(count, end);
    if (page.first == end) {
        return page;
    }
    const std::size_t from = at[page.first];
    const std::size_t to = end < at.size() ? at[end] : starts.Size();
    std::string text;
    if (!ReadFilePart(path, from, to - from, text, fileSize)) {
        return {};
    }
    page.records = ParseChatHistory(text);
    page.records.resize(std::min(page.records.size(), end - page.first));
    return page;
}

void DeleteChatHistory(const std::string& key) {
    const std::string path = ChatHistoryPath(key);
    if (!path.empty()) {
        RemoveFile(path);
    }
}
