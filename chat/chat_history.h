#pragma once
// One plain-text history file per contact: program folder + "chat" +
// separator + key + ".rec", GB18030, CR LF line ends. A record is two
// lines: the header ("[SELF]" in front for an own message) and the text, each
// with its line breaks written as "<br/>".
#include <string>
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

// Removes the file if it can.
void DeleteChatHistory(const std::string& key);
