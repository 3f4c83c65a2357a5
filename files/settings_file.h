#pragma once
// The settings file beside the program (vesk.ini): plain INI text. Lines
// "[section]" and "key = value"; blank lines and lines that begin with ";" or
// "#" are comments. Section and key names match in either case; blanks around
// names and values do not count. A UTF-8 byte-order mark at the start and CR
// LF line ends are fine. A line of any other shape, or a zero byte anywhere,
// means the text is not a settings file at all.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct IniEntry {
    std::string section;  // as written, without the brackets; empty before the first
    std::string key;
    std::string value;
    std::size_t line = 0;  // counted from 1
};

struct IniReading {
    std::vector<IniEntry> entries;  // in the order of the file
    // The first line of no shape above (counted from 1), or 0 when there is
    // none. Entries are read up to that line only.
    std::size_t badLine = 0;
};

IniReading ReadIni(const std::string& text);

// Section and key names match in either case.
bool SameIniName(const std::string& a, const std::string& b);

// The value of the first line with this key in this section, or nothing.
std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key);

// The text with the value of the first line with this key in this section
// set to `value` (the line written anew as "key = value"), or such a line
// put in right after the section's line, or the section and the line put at
// the end; every other line stays as it was. A value with a line break in it
// cannot be written: the text comes back unchanged.
std::string WithIniValue(const std::string& text, const std::string& section, const std::string& key,
                         const std::string& value);
