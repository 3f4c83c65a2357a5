// Which characters take the emoji font.
#include "text/emoji.h"

#include <gtest/gtest.h>

#include <string>

TEST(Emoji, PicturesAndTheirJoinersButNotWhatTextFontsHold) {
    struct Case {
        char32_t codePoint;
        bool emoji;
    };
    // The joiner U+200D and the selector U+FE0F count as emoji by themselves. Lying beyond U+FFFF
    // is not enough: 𠀀 does and is still text.
    const Case cases[] = {
        {U'🐱', true},  {U'😀', true}, {U'👍', true}, {0x1F3FD, true} /* skin tone */,
        {U'☀', true},   {0xFE0F, true}, {0x200D, true}, {U'⭐', true}, {0xE0067, true} /* tag */,
        {U'★', false},  {U'♀', false}, {U'中', false}, {U'𠀀', false}, {U'a', false}, {U'©', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsEmojiCodePoint(c.codePoint), c.emoji) << std::hex << uint32_t(c.codePoint);
    }
}

namespace {

// A text's runs written as its pieces, emoji ones in brackets.
std::u16string Runs(std::u16string_view text) {
    std::u16string shown;
    for (const TextRun& run : SplitEmojiRuns(text)) {
        // Runs are half-open ranges in UTF-16 units. In a😀b they are 0 to 1, 1 to 3 and 3 to 4,
        // shown as a[😀]b.
        const std::u16string_view piece = text.substr(run.begin, run.end - run.begin);
        shown += run.emoji ? u"[" + std::u16string(piece) + u"]" : std::u16string(piece);
    }
    return shown;
}

// The text with "|" at every place a line may be cut.
std::u16string CutPoints(std::u16string_view text) {
    std::u16string shown;
    // Asks at every unit, even between the halves of a surrogate pair, where a bar would break the
    // expected text. Offset 0 is asked too and must say no, as no expected text starts with a bar.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsLineCutPoint(text, at)) {
            shown += u'|';
        }
        shown += text[at];
    }
    return shown;
}

}  // namespace

// Each emoji sequence is one piece in one run, whole, and no line ends inside it.
TEST(Emoji, RunsAndCutPointsKeepEverySequenceWhole) {
    struct Case {
        const char* name;
        std::u16string_view text;
        std::u16string_view runs;
        std::u16string_view cuts;
    };
    // Neighbouring emoji share one run yet may be cut apart: 🐱😀 is a single bracketed run with a
    // bar in the middle. The digit of a keycap is emoji only through the marks that follow it. The
    // surrogate literals are split in two because a following b would otherwise be read as another
    // hex digit.
    const Case cases[] = {
        {"no emoji", u"孙涛 ab", u"孙涛 ab", u"孙|涛| |a|b"},
        {"empty", u"", u"", u""},
        {"emoji after a name", u"孙涛🐱", u"孙涛[🐱]", u"孙|涛|🐱"},
        {"emoji between texts", u"a😀b", u"a[😀]b", u"a|😀|b"},
        {"two emoji", u"🐱😀", u"[🐱😀]", u"🐱|😀"},
        {"skin tone", u"孙涛👍🏽", u"孙涛[👍🏽]", u"孙|涛|👍🏽"},
        {"variation selector", u"☀️x", u"[☀️]x", u"☀️|x"},
        {"text symbol asking for its emoji form", u"a©️", u"a[©️]", u"a|©️"},
        {"GBK star stays text", u"★☀", u"★[☀]", u"★|☀"},
        {"keycap", u"a1️⃣", u"a[1️⃣]", u"a|1️⃣"},
        {"joined family", u"👨‍👩‍👧!", u"[👨‍👩‍👧]!", u"👨‍👩‍👧|!"},
        {"joined with a GBK sign", u"🏃‍♀️", u"[🏃‍♀️]", u"🏃‍♀️"},
        {"flags in pairs", u"🇨🇳🇯🇵", u"[🇨🇳🇯🇵]", u"🇨🇳|🇯🇵"},
        {"subdivision tags", u"🏴󠁧󠁢󠁳󠁣󠁴󠁿a", u"[🏴󠁧󠁢󠁳󠁣󠁴󠁿]a", u"🏴󠁧󠁢󠁳󠁣󠁴󠁿|a"},
        {"rare CJK is text", u"𠀀😀", u"𠀀[😀]", u"𠀀|😀"},
        {"lone surrogates are characters", u"a\xD83D" u"b\xDC00", u"a\xD83D" u"b\xDC00", u"a|\xD83D|b|\xDC00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Runs(c.text), c.runs) << c.name;
        EXPECT_EQ(CutPoints(c.text), c.cuts) << c.name;
    }
}
