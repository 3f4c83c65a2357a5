#include "protocol/local_text.h"

#include "text/gb18030.h"

std::string LocalTextPrefix(const std::string& text, std::size_t maxChars) {
    std::size_t end = 0;
    // `chars` counts characters while `end` counts bytes: with a limit of 2, a one-byte character
    // followed by a two-byte one gives `end` 1, then 3.
    for (std::size_t chars = 0; chars < maxChars && end < text.size(); ++chars) {
        end += Gb18030CharLength(text, end);
    }
    return text.substr(0, end);
}

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from) {
    // An empty `what` is refused here; otherwise it would match without moving `from` forward and
    // the replace loop would never end.
    if (what.empty() || what.size() > text.size()) {
        return std::string::npos;
    }
    // Walk character by character from the start, so that `from` inside a
    // two- or four-byte character still lands on a boundary.
    for (std::size_t at = 0; at + what.size() <= text.size(); at += Gb18030CharLength(text, at)) {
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
        // The search goes on behind the match in the original text, so a replacement that itself
        // contains `what` is not replaced again.
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}
