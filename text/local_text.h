#pragma once
// Walking the program's text (GB18030) by characters (Gb18030CharLength).
// The trail byte of a two-byte character can be any byte from 0x40 up, '['
// and '|' among them, and the second and fourth bytes of a four-byte one are
// digits, so a match counts only where a character begins, and a text is cut
// only between characters.
#include <cstddef>
#include <string>

// The first `maxChars` characters of the text (all of it when it is shorter).
std::string LocalTextPrefix(const std::string& text, std::size_t maxChars);

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from = 0);
// Every match of `what` (at character boundaries), left to right, replaced by `with`.
std::string ReplaceAllInLocalText(const std::string& text, const std::string& what, const std::string& with);

// The text without its trailing line breaks and blanks (CR, LF, space, tab,
// the ideographic space U+3000); a text of nothing else becomes empty.
std::string TrimTrailingBlanks(const std::string& text);
