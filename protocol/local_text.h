#pragma once
// Searching text in the local code page (GBK). The trail byte of a
// double-byte character can be any byte from 0x40 up, '[' and '|' among
// them, so a match counts only where a character begins.
#include <cstddef>
#include <string>

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from = 0);
// Every match of `what` (at character boundaries), left to right, replaced by `with`.
std::string ReplaceAllInLocalText(const std::string& text, const std::string& what, const std::string& with);
