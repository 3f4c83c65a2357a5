#include "text/emoji.h"

namespace {

// Symbols that GBK holds and the Chinese fonts draw.
bool InGbk(char32_t c) { return c == 0x2605 || c == 0x2606 || c == 0x2609 || c == 0x2640 || c == 0x2642; }

const char32_t kJoiner = 0x200D;
const char32_t kEmojiSelector = 0xFE0F;
const char32_t kKeycap = 0x20E3;

// Marks that belong to the character before them.
bool IsSequenceMark(char32_t c) {
    return c == kJoiner || c == kEmojiSelector || c == 0xFE0E || c == kKeycap || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The character that begins at `at`, and its length in units (a lone
// surrogate is a character of its own).
template <class Unit>
char32_t CodePointAt(std::basic_string_view<Unit> text, std::size_t at, std::size_t* length) {
    const char32_t unit = char32_t(text[at]);
    if (IsHigh(unit) && at + 1 < text.size() && IsLow(char32_t(text[at + 1]))) {
        *length = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
    }
    *length = 1;
    return unit;
}

// The character that ends at `end` (> 0), and where it begins.
template <class Unit>
char32_t CodePointBefore(std::basic_string_view<Unit> text, std::size_t end, std::size_t* begin) {
    *begin = end >= 2 && IsLow(char32_t(text[end - 1])) && IsHigh(char32_t(text[end - 2])) ? end - 2 : end - 1;
    std::size_t length = 0;
    return CodePointAt(text, *begin, &length);
}

}  // namespace

bool IsEmojiCodePoint(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF)                     // pictographs, faces, skin tones, flags
           || (c >= 0x2600 && c <= 0x27BF && !InGbk(c))      // weather, signs, dingbats
           || (c >= 0x2B00 && c <= 0x2BFF)                    // arrows and stars such as ⭐
           || c == kJoiner || c == kEmojiSelector || c == kKeycap  // joiner, emoji selector, keycap
           || (c >= 0xE0020 && c <= 0xE007F);                // tags of subdivision flags
}

template <class Unit>
std::vector<TextRun> SplitEmojiRuns(std::basic_string_view<Unit> text) {
    std::vector<TextRun> runs;
    char32_t previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const char32_t c = CodePointAt(text, at, &length);
        bool emoji;
        if (!runs.empty() && (IsSequenceMark(c) || previous == kJoiner)) {
            emoji = runs.back().emoji;
        } else {
            std::size_t nextLength = 0;
            const char32_t next = at + length < text.size() ? CodePointAt(text, at + length, &nextLength) : 0;
            emoji = IsEmojiCodePoint(c) || next == kEmojiSelector || next == kKeycap;
        }
        if (runs.empty() || runs.back().emoji != emoji) {
            runs.push_back({at, at, emoji});
        }
        at += length;
        runs.back().end = at;
        previous = c;
    }
    return runs;
}

template <class Unit>
bool IsLineCutPoint(std::basic_string_view<Unit> text, std::size_t at) {
    if (at == 0 || at >= text.size() || (IsLow(char32_t(text[at])) && IsHigh(char32_t(text[at - 1])))) {
        return false;
    }
    std::size_t length = 0;
    const char32_t c = CodePointAt(text, at, &length);
    std::size_t begin = 0;
    const char32_t before = CodePointBefore(text, at, &begin);
    if (IsSequenceMark(c) || before == kJoiner) {
        return false;
    }
    if (!IsRegionalIndicator(c)) {
        return true;
    }
    // Flags are pairs of letters: the cut is between two pairs.
    std::size_t letters = 0;
    for (std::size_t end = at; end > 0 && IsRegionalIndicator(CodePointBefore(text, end, &begin)); end = begin) {
        ++letters;
    }
    return letters % 2 == 0;
}

template std::vector<TextRun> SplitEmojiRuns(std::basic_string_view<char16_t>);
template std::vector<TextRun> SplitEmojiRuns(std::basic_string_view<wchar_t>);
template bool IsLineCutPoint(std::basic_string_view<char16_t>, std::size_t);
template bool IsLineCutPoint(std::basic_string_view<wchar_t>, std::size_t);
