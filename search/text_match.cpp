#include "search/text_match.h"

#include <algorithm>

#include "text/gb18030.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The full-width signs beyond the ASCII block, in the order U+FFE0 on, and
// their half-width forms: ¢ £ ¬ ¯ ¦ ¥ ₩.
constexpr char16_t kFullWidthSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};

char16_t Fold(char16_t unit) {
    if (unit >= 0xFF01 && unit <= 0xFF5E) {
        unit = char16_t(unit - 0xFF01 + 0x21);  // full-width ASCII
    } else if (unit == 0x3000) {
        return u' ';
    } else if (unit >= 0xFFE0 && unit <= 0xFFE6) {
        return kFullWidthSigns[unit - 0xFFE0];
    }
    if (unit >= u'A' && unit <= u'Z') {
        return char16_t(unit - u'A' + u'a');
    }
    return unit;
}

}  // namespace

void FoldText(std::string_view text, FoldedText& out) {
    out.shown = Gb18030ToUtf16(text);
    std::u16string& shown = out.shown;
    // CR LF, and a lone CR, become one '\n': one position each.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        char16_t unit = shown[i];
        if (unit == u'\r') {
            unit = u'\n';
            if (i + 1 < shown.size() && shown[i + 1] == u'\n') {
                ++i;
            }
        }
        shown[kept++] = unit;
    }
    shown.resize(kept);
    out.folded.resize(kept);
    std::transform(shown.begin(), shown.end(), out.folded.begin(), Fold);
}

TextMatcher::TextMatcher(std::string_view query) {
    FoldedText text;
    FoldText(query, text);
    m_query = std::move(text.folded);
}

std::size_t TextMatcher::FindIn(const FoldedText& text, std::size_t from) const {
    if (m_query.empty() || from >= text.folded.size()) {
        return std::u16string::npos;
    }
    return text.folded.find(m_query, from);
}

std::vector<std::size_t> FindMatches(std::string_view text, std::string_view query) {
    const TextMatcher matcher(query);
    FoldedText folded;
    FoldText(text, folded);
    std::vector<std::size_t> found;
    for (std::size_t at = matcher.FindIn(folded); at != std::u16string::npos;
         at = matcher.FindIn(folded, at + matcher.Length())) {
        found.push_back(at);
    }
    return found;
}

std::string TextAroundMatch(const FoldedText& text, std::size_t position, std::size_t length, std::size_t before,
                            std::size_t most) {
    const std::u16string& shown = text.shown;
    position = std::min(position, shown.size());
    // Counted in characters: a surrogate pair is one, and is never cut.
    std::size_t begin = position;
    for (std::size_t n = 0; n < before && begin > 0; ++n) {
        --begin;
        if (begin > 0 && IsLowSurrogate(shown[begin]) && IsHighSurrogate(shown[begin - 1])) {
            --begin;
        }
    }
    std::size_t end = begin;
    for (std::size_t n = 0; end < shown.size() && (n < most || end < position + length); ++n) {
        end += (IsHighSurrogate(shown[end]) && end + 1 < shown.size() && IsLowSurrogate(shown[end + 1])) ? 2 : 1;
    }
    std::u16string around = shown.substr(begin, end - begin);
    std::replace(around.begin(), around.end(), u'\n', u' ');
    return Utf16ToGb18030(around);
}
