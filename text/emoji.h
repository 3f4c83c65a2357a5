#pragma once
// Emoji in text: which characters are drawn from an emoji font, how a text
// falls into runs of emoji and of other text, and where a line of it may be
// cut. Characters GBK holds (★, ♀, ☆ …) are not emoji here: the text's own
// font has them.
#include <cstddef>
#include <string_view>
#include <vector>

// The emoji themselves and the characters that join them into one picture
// (zero-width joiner, variation selector 16, skin tones, keycap, tags).
bool IsEmojiCodePoint(char32_t codePoint);

// Units [begin, end) of a UTF-16 text, drawn in the emoji font or in the
// text's own.
struct TextRun {
    std::size_t begin;
    std::size_t end;
    bool emoji;
};

// The runs of emoji and of other text of a UTF-16 text (in wchar_t on
// Windows, char16_t elsewhere), in order and covering it whole; none for an
// empty text. A surrogate pair is one character; the marks that join or
// change an emoji (joiner, variation selectors, skin tones, keycap, tags)
// stay in the run of the character before them, and a character followed by
// variation selector 16 or the keycap asks for its emoji form.
template <class Unit>
std::vector<TextRun> SplitEmojiRuns(std::basic_string_view<Unit> text);

// Whether a line of the text may end before unit `at` (0 < at < size) with
// every character and every emoji sequence whole: not inside a surrogate
// pair, not before a mark of the character before it, not after a joiner,
// not between the two letters of a flag.
template <class Unit>
bool IsLineCutPoint(std::basic_string_view<Unit> text, std::size_t at);
