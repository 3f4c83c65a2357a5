#pragma once
// Finding a query in the program's text (GB18030) as a reader would: Latin
// letters in either case, full-width and half-width forms of the same
// character (Ａ and A, ！ and !, the ideographic space and a blank) all
// match each other. Texts are compared as UTF-16, so a match always begins
// and ends between whole characters, whatever bytes a two- or four-byte
// character holds. Positions count as the chat view does: a UTF-16 unit
// each, a line break (CR LF) one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A text as it is shown (UTF-16, every line break one '\n') and the same
// text folded for comparing, unit for unit.
struct FoldedText {
    std::u16string shown;
    std::u16string folded;
};

// Fills `out` (its buffers reused) from the program's text.
void FoldText(std::string_view text, FoldedText& out);

class TextMatcher {
public:
    // The query as typed (a line break in it matches one in the text).
    explicit TextMatcher(std::string_view query);

    // Nothing to look for (an empty query).
    bool Empty() const { return m_query.empty(); }
    // The query's length in positions.
    std::size_t Length() const { return m_query.size(); }
    // Where the first match at or after `from` begins, or npos.
    std::size_t FindIn(const FoldedText& text, std::size_t from = 0) const;

private:
    std::u16string m_query;
};

// Every match of `query` in `text`, left to right, not overlapping.
std::vector<std::size_t> FindMatches(std::string_view text, std::string_view query);

// The text around a match at `position` of `length` units: up to
// `before` characters before it and what fits of the line after it, up to
// `most` characters in all; line breaks become blanks. In the program's text.
std::string TextAroundMatch(const FoldedText& text, std::size_t position, std::size_t length,
                            std::size_t before = 12, std::size_t most = 48);
