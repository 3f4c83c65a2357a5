#pragma once
// Cutting values out of the service's answers by their key texts. There is
// no JSON parser: a value is found by its key text and ends at a stop
// character. All scans work on UTF-8 text (in GB18030 the byte 0x5C can be
// the trail byte of a character, so a backslash is only a backslash in
// UTF-8); callers convert the values to GB18030 afterwards.
#include <cstddef>
#include <string>
#include <vector>

// The key text of key K: "K": (quote, K, quote, colon).
std::string KeyText(const std::string& key);

// One scan of a chain. Finds `keyText` at or after `position`; the value
// begins `skip` characters after the occurrence and ends before the first
// `stop` character at or after that beginning. A string value (stop is the
// double quote) ends at the first unescaped double quote and is decoded.
// On return `position` is where the next key of a chain is searched: the
// stop character, or just past the key text when the stop never comes (the
// value is then empty). False, `value` empty and `position` unchanged when
// the key text does not occur. `stopFound`, when given, tells whether the
// value's stop came.
bool ScanValue(const std::string& text, const std::string& keyText, std::size_t& position,
               std::size_t skip, char stop, std::string& value, bool* stopFound = nullptr);

// Every value of `keyText` in the text, in order (the scan above repeated).
std::vector<std::string> ScanEveryValue(const std::string& text, const std::string& keyText,
                                        std::size_t skip, char stop);

// The cut rule: the text right after the first `marker` up to the first
// following `stop`, or to the end of the text. Empty when the marker is missing.
std::string CutValue(const std::string& text, const std::string& marker, char stop);

// Decodes the body of a JSON string (without its quotes) to UTF-8:
// \" \\ \/ \b \f \n \r \t and \uXXXX with surrogate pairs. Received line
// breaks (\r\n, \n, \r) become CR LF. A lone surrogate or \u0000 becomes
// U+FFFD; a malformed escape is kept as it stands.
std::string DecodeJsonString(const std::string& raw);

// Reads a decimal number the way the message type is read: leading blanks
// skipped, digits up to the first other character; no digits gives 0.
int LeadingNumber(const std::string& text);

// Every occurrence of `what` replaced by `with`, left to right.
std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with);
