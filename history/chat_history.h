#pragma once
// One plain-text history file per contact: program folder + "chat" +
// separator + key + ".rec", GB18030, CR LF line ends. A record is two
// lines: the header ("[SELF]" in front for an own message) and the text, each
// with its line breaks written as "<br/>".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_clock.h"

struct ChatRecord {
    bool own = false;
    std::string header, text;  // line breaks as CR LF
};

// Empty when the key names no file.
std::string ChatHistoryPath(const std::string& key);

// name + "（" + year-month-day hour:minute:second + "）", no leading zeros.
std::string FormatHistoryHeader(const std::string& name, const LocalClock& clock);

// The two lines of a record as they go on disk.
std::string FormatChatRecord(bool own, const std::string& header, const std::string& text);

// Appends one record in a single write, creating the file when needed. False
// when the key names no file or the file cannot be written.
bool AppendChatHistory(const std::string& key, bool own, const std::string& header, const std::string& text);

// The records of the file in order; none when it cannot be opened.
std::vector<ChatRecord> LoadChatHistory(const std::string& key);
// The reading itself, over the file's bytes.
std::vector<ChatRecord> ParseChatHistory(const std::string& fileText);

// Some consecutive records of a history, and the number of the first (the
// file's first record is 0).
struct ChatHistoryPage {
    std::vector<ChatRecord> records;
    std::size_t first = 0;
};

// Up to `count` records that come right before record number `before`, as
// LoadChatHistory would give them: the last ones of the file when `before`
// is past its end. Only those records are parsed, and the file is read in
// pieces: which line begins a record is known only by counting the lines
// from the start. Empty when the file cannot be read.
ChatHistoryPage LoadChatHistoryPage(const std::string& key, std::size_t before, std::size_t count);

// Where the records of a history's bytes begin, given the bytes in pieces
// in order: a record begins at every other line, counted from the first.
class ChatRecordStarts {
public:
    void Feed(std::string_view bytes);
    // The offset of each record's first byte, in order.
    const std::vector<std::size_t>& Starts() const { return m_starts; }
    std::size_t Size() const { return m_size; }  // the bytes fed

private:
    std::vector<std::size_t> m_starts;
    std::size_t m_size = 0;
    bool m_lineBegins = true;  // the next byte fed begins a line
    bool m_headerNext = true;  // the next line to begin is a record's first
};

// Removes the file if it can.
void DeleteChatHistory(const std::string& key);
