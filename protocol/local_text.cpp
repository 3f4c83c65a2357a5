#include "protocol/local_text.h"

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsDigitByte(unsigned char c) { return c >= 0x30 && c <= 0x39; }

}  // namespace

std::size_t LocalCharLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (!IsLeadByte(byte(at)) || at + 1 >= text.size()) {
        return 1;
    }
    if (IsDigitByte(byte(at + 1)) && at + 3 < text.size() && IsLeadByte(byte(at + 2)) &&
        IsDigitByte(byte(at + 3))) {
        return 4;
    }
    return 2;
}

std::string LocalTextPrefix(const std::string& text, std::size_t maxChars) {
    std::size_t end = 0;
    for (std::size_t chars = 0; chars < maxChars && end < text.size(); ++chars) {
        end += LocalCharLength(text, end);
    }
    return text.substr(0, end);
}

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from) {
    if (what.empty() || what.size() > text.size()) {
        return std::string::npos;
    }
    // Walk character by character from the start, so that `from` inside a
    // character still lands on a boundary.
    for (std::size_t at = 0; at + what.size() <= text.size(); at += LocalCharLength(text, at)) {
        if (at >= from && text.compare(at, what.size(), what) == 0) {
            return at;
        }
    }
    return std::string::npos;
}

std::string ReplaceAllInLocalText(const std::string& text, const std::string& what, const std::string& with) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = FindInLocalText(text, what); at != std::string::npos;
         at = FindInLocalText(text, what, from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}
