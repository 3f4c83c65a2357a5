#pragma once
// The settings file beside the program (vesk.ini): plain INI text. Lines
// "[section]" and "key = value"; blank lines and lines that begin with ";" or
// "#" are comments. Section and key names match in either case; blanks around
// names and values do not count. A UTF-8 byte-order mark at the start and CR
// LF line ends are fine. Lines of any other shape are skipped.
#include <optional>
#include <string>

// The value of the first line with this key in this section, or nothing.
std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key);

// The text with the value of the first line with this key in this section
// set to `value` (the line written anew as "key = value"), or such a line
// put in right after the section's line, or the section and the line put at
// the end; every other line stays as it was. A value with a line break in it
// cannot be written: the text comes back unchanged.
std::string WithIniValue(const std::string& text, const std::string& section, const std::string& key,
                         const std::string& value);
