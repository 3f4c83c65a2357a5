#include "protocol/local_text.h"

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from) {
    if (what.empty() || what.size() > text.size()) {
        return std::string::npos;
    }
    // Walk character by character from the start, so that `from` inside a
    // double-byte character still lands on a boundary.
    for (std::size_t at = 0; at + what.size() <= text.size();) {
        if (at >= from && text.compare(at, what.size(), what) == 0) {
            return at;
        }
        at += IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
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
