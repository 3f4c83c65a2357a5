// Trailing blanks of a typed text: cut by characters, never inside one.
#include "text/local_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalText, TrimTrailingBlanksKeepsLeadingAndInnerOnes) {
    const std::string ideographicSpace = "\xA1\xA1";  // U+3000
    struct Case {
        const char* what;
        std::string text, trimmed;
    };
    const Case cases[] = {
        {"line breaks", "你好\r\n\r\n", "你好"},
        {"every kind of blank", "x \t\r\n" + ideographicSpace + " ", "x"},
        {"leading and inner blanks stay", "  a \t" + ideographicSpace + "b\r\nc\r\n", "  a \t" + ideographicSpace + "b\r\nc"},
        {"only blanks and line breaks", " \r\n\t" + ideographicSpace, ""},
        {"empty", "", ""},
        {"no blanks", "字", "字"},
        // 0xC4 0xA1 is a character; the lone 0xA1 after it is no blank, and
        // the trail byte is never taken for half of an ideographic space.
        {"trail byte 0xA1 before a lone 0xA1", "\xC4\xA1\xA1", "\xC4\xA1\xA1"},
        {"a character ending in 0xA1, then a space", "\xB0\xA1" + ideographicSpace, "\xB0\xA1"},
        {"a four-byte character before the blanks", "\x81\x30\x81\x30 \r\n", "\x81\x30\x81\x30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimTrailingBlanks(c.text), c.trimmed) << c.what;
    }
}

}  // namespace
