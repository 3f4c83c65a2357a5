#include "history/chat_history.h"

#include <algorithm>

#include "files/file_io.h"
#include "files/file_name.h"
#include "files/program_folder.h"
#include "platform/file_system.h"
#include "text/gb18030.h"

namespace {

const std::string_view kOwnMarker = "[SELF]";
const char kEscape = '\\';
const std::string_view kLineBreak = "<br/>";
const std::string_view kOpenBracket = "（";
const std::string_view kCloseBracket = "）";
// Enough of a line's end to hold the time of a header.
constexpr std::size_t kHeaderTail = 80;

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

// Every "<br/>" as CR LF, in one walk by characters: a '<' inside a
// two- or four-byte character begins nothing.
std::string Shown(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        if (line.compare(at, kLineBreak.size(), kLineBreak) == 0) {
            shown += "\r\n";
            at += kLineBreak.size();
            continue;
        }
        const std::size_t length = Gb18030CharLength(line, at);
        shown.append(line, at, length);
        at += length;
    }
    return shown;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "\"… followed by the mark, with at least `escapes` of them.
bool EscapedMarker(std::string_view header, std::size_t escapes) {
    const std::size_t count = std::min(header.find_first_not_of(kEscape), header.size());
    return count >= escapes && StartsWith(header.substr(count), kOwnMarker);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a line ends as a header does: "（" Y-M-D h:m:s "）", each number in
// digits. Only the line's last bytes count, as the reader in pieces keeps them.
bool LooksLikeHeader(std::string_view line) {
    if (line.size() > kHeaderTail) {
        line = line.substr(line.size() - kHeaderTail);
    }
    if (line.size() >= kNotSentMark.size() && line.substr(line.size() - kNotSentMark.size()) == kNotSentMark) {
        line.remove_suffix(kNotSentMark.size());
    }
    if (line.size() < kCloseBracket.size() || line.substr(line.size() - kCloseBracket.size()) != kCloseBracket) {
        return false;
    }
    std::size_t at = line.size() - kCloseBracket.size();
    // The separators before each number, from the last number back.
    for (const char separator : {':', ':', ' ', '-', '-', '\0'}) {
        const std::size_t end = at;
        while (at > 0 && IsDigit(line[at - 1])) {
            --at;
        }
        if (at == end) {
            return false;
        }
        if (separator != '\0') {
            if (at == 0 || line[at - 1] != separator) {
                return false;
            }
            --at;
        }
    }
    return at >= kOpenBracket.size() && line.substr(at - kOpenBracket.size(), kOpenBracket.size()) == kOpenBracket;
}

// The lines of a record's bytes, at most two; a CR before each line's end is
// not the line's, nor one that ends the bytes (a CR LF cut after its CR).
std::vector<std::string_view> FirstLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < bytes.size() && lines.size() < 2) {
        const std::size_t lf = bytes.find('\n', from);
        std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        const std::size_t next = end + 1;
        if (end > from && bytes[end - 1] == '\r') {
            --end;
        }
        lines.push_back(bytes.substr(from, end - from));
        from = next;
    }
    return lines;
}

// One record from its bytes, as ChatRecordStarts cut them: a header line
// and its text, or a text alone whose header was lost.
ChatRecord ReadRecord(std::string_view bytes) {
    const std::vector<std::string_view> lines = FirstLines(bytes);
    ChatRecord record;
    if (lines.empty()) {
        return record;
    }
    if (!LooksLikeHeader(lines[0])) {
        record.text = Shown(lines[0]);
        return record;
    }
    std::string_view header = lines[0];
    if (StartsWith(header, kOwnMarker)) {
        record.own = true;
        header.remove_prefix(kOwnMarker.size());
    } else if (EscapedMarker(header, 1)) {
        header.remove_prefix(1);
    }
    record.header = Shown(header);
    if (lines.size() > 1) {
        record.text = Shown(lines[1]);
    }
    return record;
}

// The records of `bytes`, whose records begin at `starts` (offsets into the
// bytes, in order).
std::vector<ChatRecord> ReadRecords(std::string_view bytes, const std::vector<std::size_t>& starts) {
    std::vector<ChatRecord> records;
    records.reserve(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        records.push_back(ReadRecord(bytes.substr(starts[i], end - starts[i])));
    }
    return records;
}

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
    std::string line = OneLine(header);
    if (own) {
        line.insert(0, kOwnMarker);
    } else if (EscapedMarker(line, 0)) {
        line.insert(line.begin(), kEscape);
    }
    return line + "\r\n" + OneLine(text) + "\r\n";
}

bool AppendChatHistory(const std::string& key, bool own, const std::string& header, const std::string& text) {
    const std::string path = ChatHistoryPath(key);
    if (path.empty()) {
        return false;
    }
    // A last line cut short (a crash, a full disk) is ended first, so that
    // the record is not glued onto it.
    std::string record = FormatChatRecord(own, header, text);
    std::string last;
    std::size_t size = 0;
    if (ReadFilePart(path, 0, 0, last, size) && size > 0 && ReadFilePart(path, size - 1, 1, last, size) &&
        last != "\n") {
        record.insert(0, last == "\r" ? "\n" : "\r\n");
    }
    return AppendToFile(path, record);
}

std::vector<ChatRecord> ParseChatHistory(const std::string& fileText) {
    ChatRecordStarts starts;
    starts.Feed(fileText);
    starts.End();
    return ReadRecords(fileText, starts.Starts());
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
    std::size_t from = 0;
    while (from < bytes.size()) {
        const std::size_t lf = bytes.find('\n', from);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        const std::string_view part = bytes.substr(from, end - from);
        if (part.size() >= kHeaderTail) {
            m_tail.assign(part.substr(part.size() - kHeaderTail));
        } else {
            m_tail.append(part);
            if (m_tail.size() > kHeaderTail) {
                m_tail.erase(0, m_tail.size() - kHeaderTail);
            }
        }
        if (lf == std::string_view::npos) {
            break;
        }
        LineEnds(m_size + lf);
        m_lineBegin = m_size + lf + 1;
        from = lf + 1;
    }
    m_size += bytes.size();
}

void ChatRecordStarts::End() {
    if (m_lineBegin < m_size) {
        LineEnds(m_size);
        m_lineBegin = m_size;
    }
    if (m_pending) {
        Settle(m_last, nullptr);
        m_pending = false;
    }
}

// The line from m_lineBegin to `end` (its LF, or the end of the bytes) is
// whole; it settles the line before it.
void ChatRecordStarts::LineEnds(std::size_t end) {
    std::size_t length = end - m_lineBegin;
    if (!m_tail.empty() && m_tail.back() == '\r') {
        m_tail.pop_back();
        --length;
    }
    const Line line{m_lineBegin, LooksLikeHeader(m_tail), length == 0};
    m_tail.clear();
    if (m_pending) {
        Settle(m_last, &line);
    }
    m_last = line;
    m_pending = true;
}

// A header begins a record; the line after it is its text, unless that line
// is a header itself followed by a text (the first header lost its text).
// A text where a header should be is a record of its own (its header is
// lost); an empty one carries nothing and is passed over.
void ChatRecordStarts::Settle(const Line& line, const Line* next) {
    if (!m_textNext) {
        if (line.header || !line.empty) {
            m_starts.push_back(line.begin);
            m_textNext = line.header;
        }
    } else if (line.header && next != nullptr && !next->header) {
        m_starts.push_back(line.begin);
    } else {
        m_textNext = false;
    }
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
    starts.End();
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
    if (!ReadFilePart(path, from, to - from, text, fileSize) || text.size() != to - from) {
        return {};
    }
    std::vector<std::size_t> inText(at.begin() + long(page.first), at.begin() + long(end));
    for (std::size_t& offset : inText) {
        offset -= from;
    }
    page.records = ReadRecords(text, inText);
    return page;
}

bool ReadChatHistory(const std::string& key, const std::function<bool(std::size_t, const ChatRecord&)>& each) {
    // Pieces small enough that the first records come while most of a long
    // history is still unread.
    constexpr std::size_t kPiece = 512 * 1024;
    const std::string path = ChatHistoryPath(key);
    if (path.empty()) {
        return false;
    }
    ChatRecordStarts starts;
    std::string held;             // the file's bytes from heldFrom on
    std::size_t heldFrom = 0;
    std::size_t given = 0;        // records given so far
    std::string piece;
    std::size_t fileSize = 0;
    bool more = true;
    while (more) {
        if (!ReadFilePart(path, starts.Size(), kPiece, piece, fileSize)) {
            return false;
        }
        starts.Feed(piece);
        held += piece;
        more = !piece.empty() && starts.Size() < fileSize;
        if (!more) {
            starts.End();
        }
        // A record is whole once the next has begun, or at the end of the file.
        const std::vector<std::size_t>& at = starts.Starts();
        const std::size_t whole = more ? (at.empty() ? 0 : at.size() - 1) : at.size();
        for (; given < whole; ++given) {
            const std::size_t end = given + 1 < at.size() ? at[given + 1] : starts.Size();
            const ChatRecord record =
                ReadRecord(std::string_view(held).substr(at[given] - heldFrom, end - at[given]));
            if (!each(given, record)) {
                return true;
            }
        }
        // Before the first record has begun, every byte may still be its own.
        const std::size_t keepFrom = whole < at.size() ? at[whole] : more ? heldFrom : starts.Size();
        held.erase(0, keepFrom - heldFrom);
        heldFrom = keepFrom;
    }
    return true;
}

void DeleteChatHistory(const std::string& key) {
    const std::string path = ChatHistoryPath(key);
    if (!path.empty()) {
        RemoveFile(path);
    }
}
