/*
 * Steps through GB18030 text one character at a time from byte 0, since only a walk from the start
 * shows where characters begin. The prefix and the trim take a byte offset from that walk; the
 * replacement is built on repeated searches, each resuming past the previous match.
 */
#include "text/local_text.h"

#include "text/gb18030.h"

std::string LocalTextPrefix(const std::string& text, std::size_t maxChars) {
    std::size_t end = 0;
    for (std::size_t chars = 0; chars < maxChars && end < text.size(); ++chars) {
        end += Gb18030CharLength(text, end);
    }
    return text.substr(0, end);
}

std::size_t FindInLocalText(const std::string& text, const std::string& what, std::size_t from) {
    // An empty `what` counts as no match; otherwise ReplaceAllInLocalText would find it at `from`
    // again and never move on.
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
        from = at + what.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string TrimTrailingBlanks(const std::string& text) {
    static const std::string kIdeographicSpace = "\xA1\xA1";
    std::size_t end = 0;  // just after the last character that is not blank
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Gb18030CharLength(text, at);
        const bool blank = length == 1 ? (text[at] == '\r' || text[at] == '\n' || text[at] == ' ' || text[at] == '\t')
                                       : text.compare(at, length, kIdeographicSpace) == 0;
        at += length;
        // Blanks inside the text are kept once a later character moves `end` past them: for "a b"
        // and two spaces `end` goes to 1, then 3, and stays there.
        if (!blank) {
            end = at;
        }
    }
    return text.substr(0, end);
}
