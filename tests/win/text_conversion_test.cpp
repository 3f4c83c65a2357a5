#include "platform/text_conversion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(TextConversionWin32, ActiveCodePageIs936) { EXPECT_EQ(GetACP(), 936u); }

TEST(TextConversionWin32, SecretBothWays) {
    std::string text = u8"保密";
    Utf8ToLocal(text);
    EXPECT_EQ(text, "\xB1\xA3\xC3\xDC");
    LocalToUtf8(text);
    EXPECT_EQ(text, u8"保密");
}

namespace {

enum class Direction { ToLocal, ToUtf8 };

struct ConversionCase {
    const char* name;
    Direction direction;
    std::string input;
    std::string expected;
};

}  // namespace

TEST(TextConversionWin32, Cases) {
    using namespace std::string_literals;
    const ConversionCase cases[] = {
        {"ASCII to local", Direction::ToLocal, "Hello, {\"Ret\": 0}\r\n~", "Hello, {\"Ret\": 0}\r\n~"},
        {"ASCII to UTF-8", Direction::ToUtf8, "Hello, {\"Ret\": 0}\r\n~", "Hello, {\"Ret\": 0}\r\n~"},
        {"empty to local", Direction::ToLocal, "", ""},
        {"empty to UTF-8", Direction::ToUtf8, "", ""},
        // 936 lacks these: the default character stands in for each UTF-16
        // unit (two for an emoji, a surrogate pair), the neighbours stay.
        {"emoji between Chinese", Direction::ToLocal, u8"保\U0001F600密", "\xB1\xA3??\xC3\xDC"},
        {"emoji between ASCII", Direction::ToLocal, u8"a\U0001F600b", "a??b"},
        {"Thai letter between ASCII", Direction::ToLocal, u8"a\u0E01b", "a?b"},
        {"zero ends UTF-8 text", Direction::ToLocal, u8"保\0密"s, "\xB1\xA3"},
        {"zero ends local text", Direction::ToUtf8, "\xB1\xA3\0\xC3\xDC"s, u8"保"},
        {"zero first", Direction::ToLocal, "\0abc"s, ""},
        {"mixed text to UTF-8", Direction::ToUtf8, "\xC4\xE3\xBA\xC3 ok", u8"你好 ok"},
    };
    for (const ConversionCase& c : cases) {
        std::string text = c.input;
        if (c.direction == Direction::ToLocal) {
            Utf8ToLocal(text);
        } else {
            LocalToUtf8(text);
        }
        EXPECT_EQ(text, c.expected) << c.name;
    }
}
