// Finding a query in the program's text: case and width forms do not count,
// positions are the view's (a UTF-16 unit each, a line break one), and no
// match begins inside a character whose bytes happen to spell the query.
#include "search/text_match.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* what;
    std::string text;
    std::string query;
    // Where each match starts, in ascending order; empty when the query must not be found.
    std::vector<std::size_t> found;
};

TEST(TextMatch, FindsWhatAReaderWould) {
    // Positions count both units of an emoji, so in "好😀好😀" the emoji stand at 1 and 4. A line
    // break counts one: three characters, the break and three more put "abc" at 7. Some byte
    // strings are split in two literals because a hex escape takes in every hex digit after it:
    // "\x41" directly followed by "a" would be a single escape.
    const MatchCase cases[] = {
        {"Latin letters in either case", "Hello World, WORLD", "world", {6, 13}},
        {"full-width letters match half-width ones", "ＡＢＣ abc Abc", "abc", {0, 4, 8}},
        {"a full-width query finds half-width text", "xyz ABC", "ａｂｃ", {4}},
        {"full-width signs and the ideographic space", "价格！好　的", "!好 的", {2}},
        {"full-width sign", "价格！", "!", {2}},
        {"ideographic space as a blank", "你　好", "你 好", {0}},
        {"CJK", "中文中文，中", "中文", {0, 2}},
        {"matches do not overlap", "aaaa", "aa", {0, 2}},
        {"an emoji is two positions", "好😀好😀", "😀", {1, 4}},
        {"text after an emoji", "😀好", "好", {2}},
        {"a line break is one position", "第一行\r\n第二行abc", "abc", {7}},
        {"a match across a line break", "行\r\n第", "行\r\n第", {0}},
        {"the stored line-break marker is not the text", "a\r\nb", "<br/>", {}},
        {"a trail byte that is a letter begins nothing", "\x81\x41" "a", "a", {1}},
        {"a trail byte that is '[' begins nothing", "\x81\x5B[", "[", {1}},
        {"the digits of a four-byte form begin nothing", "\x81\x30\x81\x30" "0", "0", {1}},
        {"a byte that begins no character", "\xFFx", "x", {1}},
        {"an empty query finds nothing", "abc", "", {}},
        {"an empty text has nothing", "", "a", {}},
        {"a query longer than the text", "ab", "abc", {}},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(FindMatches(c.text, c.query), c.found) << c.what;
    }
}

TEST(TextMatch, TextAroundAMatchIsOneLineOfWholeCharacters) {
    struct AroundCase {
        const char* what;
        std::string text;
        std::string query;
        // The most to show ahead of the match, and the most to show in all. With 2 and 5, a match
        // on the fifth character starts the text at the third and ends it at the seventh.
        std::size_t before, most;
        std::string around;
    };
    // In the emoji row, one unit back from the match falls inside the second emoji, which is then
    // taken whole. In the last row the match is four characters long and outweighs a limit of 1.
    const AroundCase cases[] = {
        {"short text whole", "今天去吃饭", "吃", 12, 48, "今天去吃饭"},
        {"cut before and after", "一二三四五六七八九十", "五", 2, 5, "三四五六七"},
        {"line breaks become blanks", "上一行\r\n找到了\r\n下一行", "找到", 12, 48, "上一行 找到了 下一行"},
        {"an emoji before is never cut", "😀😀找", "找", 1, 3, "😀找"},
        {"the match is whole however long", "甲乙丙丁戊", "乙丙丁戊", 0, 1, "乙丙丁戊"},
    };
    for (const AroundCase& c : cases) {
        FoldedText text;
        FoldText(c.text, text);
        const TextMatcher matcher(c.query);
        const std::size_t at = matcher.FindIn(text);
        // Stops the test here, since npos is no position to cut text around.
        ASSERT_NE(at, std::u16string::npos) << c.what;
        EXPECT_EQ(TextAroundMatch(text, at, matcher.Length(), c.before, c.most), c.around) << c.what;
    }
}

}  // namespace
