#pragma once
// One plain-text history file per contact: program folder + "chat" +
// separator + key + ".rec", GB18030, CR LF line ends. A record is two
// lines: the header (name + "（" + time + "）", with "[SELF]" in front for an
// own message) and the text, each with its line breaks written as "<br/>".
//
// A file may hold damage: a record cut by a crash or a full disk, lines
// written by hand. Reading finds each record by its header line (one that
// ends in the time in full-width brackets), so a damaged record damages only
// itself: a header without its text is a record with an empty text, a text
// whose header is lost is a record of its own with an empty header.
//
// An own record whose send the program's end broke off carries the
// not-sent mark after its time, and still reads as a header.
//
// Only a header that begins with the mark is the user's own. An incoming
// header that would begin with it (a contact named "[SELF]…") is written
// with a "\" in front, as is one that begins with "\" followed by the mark;
// reading takes one "\" away again.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_clock.h"

// Put after the time of an own record whose send was broken off.
inline constexpr std::string_view kNotSentMark = "（未发送）";

struct ChatRecord {
    bool own = false;
    std::string header, text;  // line breaks as CR LF
};

// Empty when the key names no file. The one place a history file is named.
std::string ChatHistoryPath(const std::string& key);

// name + "（" + year-month-day hour:minute:second + "）", no leading zeros.
std::string FormatHistoryHeader(const std::string& name, const LocalClock& clock);

// The two lines of a record as they go on disk.
std::string FormatChatRecord(bool own, const std::string& header, const std::string& text);

// Appends one record in a single write, creating the file when needed; after
// a last line that was cut short the record begins on a line of its own.
// False when the key names no file or the file cannot be written.
bool AppendChatHistory(const std::string& key, bool own, const std::string& header, const std::string& text);

// The records of the file in order; none when it cannot be opened.
std::vector<ChatRecord> LoadChatHistory(const std::string& key);
// The reading itself, over the file's bytes. Linear in the bytes.
std::vector<ChatRecord> ParseChatHistory(const std::string& fileText);

// Gives every record of the history to `each` in order, with its number as
// LoadChatHistoryPage counts them, the file read in pieces so that a long
// history is never held whole; stops when `each` gives false. Bytes
// appended meanwhile belong to records after those given. False when the
// file cannot be read.
bool ReadChatHistory(const std::string& key, const std::function<bool(std::size_t, const ChatRecord&)>& each);

// Some consecutive records of a history, and the number of the first (the
// file's first record is 0).
struct ChatHistoryPage {
    std::vector<ChatRecord> records;
    std::size_t first = 0;
};

// Up to `count` records that come right before record number `before`, as
// LoadChatHistory would give them: the last ones of the file when `before`
// is past its end. Only those records are parsed, and the file is read in
// pieces: where records begin is known only by reading the lines from the
// start. Empty when the file cannot be read.
ChatHistoryPage LoadChatHistoryPage(const std::string& key, std::size_t before, std::size_t count);

// Where the records of a history's bytes begin, given the bytes in pieces
// in order. Whether a header-like line begins a record or is a text can
// depend on the line after it, so the last line is settled only by End().
class ChatRecordStarts {
public:
    void Feed(std::string_view bytes);
    // No more bytes come.
    void End();
    // The offset of each record's first byte, in order.
    const std::vector<std::size_t>& Starts() const { return m_starts; }
    std::size_t Size() const { return m_size; }  // the bytes fed

private:
    struct Line {
        std::size_t begin;
        bool header;  // looks like a header line
        bool empty;
    };
    void LineEnds(std::size_t end);
    void Settle(const Line& line, const Line* next);

    std::vector<std::size_t> m_starts;
    std::size_t m_size = 0;
    std::size_t m_lineBegin = 0;
    std::string m_tail;  // the last bytes of the line being read, enough to tell a header
    bool m_pending = false;  // m_last waits for the line after it
    Line m_last{};
    bool m_textNext = false;  // the last record begun is a header still without its text
};

// Removes the file if it can.
void DeleteChatHistory(const std::string& key);
