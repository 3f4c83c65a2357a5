#pragma once
// Walking text in the local code page by characters. A character is one
// byte below 0x80, or a lead byte 0x81-0xFE with the bytes that belong to
// it. The trail byte of a double-byte character can be any byte from 0x40
// up, '[' and '|' among them, so a match counts only where a character
// begins, and a text is cut only between characters.
#include <cstddef>
#include <string>

// The number of bytes of the character that begins at `at` (at < size):
// 1, 2, or 4 for the four-byte form (digit, lead, digit after the lead). A
// lead byte that ends the text counts as a character of its own.
std::size_t LocalCharLength(const std::string& text, std::size_t at);

// The first `maxChars` characters of the text (all of it when it is shorter).
std::string LocalTextPrefix(const std::string& text, std::size_t maxChars);

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from = 0);
// Every match of `what` (at character boundaries), left to right, replaced by `with`.
std::string ReplaceAllInLocalText(const std::string& text, const std::string& what, const std::string& with);
