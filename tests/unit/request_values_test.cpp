#include "service/request_values.h"

#include <gtest/gtest.h>

#include <string>

#include "service/value_scan.h"

namespace {

TEST(UrlValue, ValuesOfTheServiceGoBackAsGiven) {
    const char* const values[] = {
        "gZYx3ZmWXA==", "4ZBgbx5Hdw==", "Qb+Yk/9xzw==", "PsX8v/KqsI4S0fqH", "U+UgYzLIzyoTXaGZ",
        "2183645071", "987654321", "1893456789",
        "@0f3a9c2e7b1d4e6f8a0b2c4d6e8f0a1b",
        "@@9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d1e0f9a8b",
        "AZaz09+/=@-._~!$'()*,;:?[]",
    };
    for (const char* value : values) {
        EXPECT_EQ(UrlValue(value), value);
    }
}

TEST(UrlValue, OnlyBytesThatBreakARequestLineOrTheUrlAreEncoded) {
    // The control bytes are given with an explicit length, as a plain literal would end at its
    // zero byte. Since '%' itself is encoded, UrlValue must be applied once only: a second pass
    // turns "%7C" into "%257C".
    const std::pair<std::string, std::string> cases[] = {
        {"a b", "a%20b"},
        {"\"#%&<>\\^`{|}", "%22%23%25%26%3C%3E%5C%5E%60%7B%7C%7D"},
        {std::string("\x00\x01\x1f\x7f", 4), "%00%01%1F%7F"},
        {"x\r\ny", "x%0D%0Ay"},
        {"\xe4\xb8\xad\xff\x80", "%E4%B8%AD%FF%80"},
        {"%7C", "%257C"},  // an encoded form is not taken for one
        {"Ab==&tip=0", "Ab==%26tip=0"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlValue(c.first), c.second) << c.first;
    }
}

TEST(EscapeJsonString, EscapesWhatJsonNeedsAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\dir", "C:\\\\dir"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {std::string("\x01\x1f", 2), "\\u0001\\u001f"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {u8"中文 / é \x7f", u8"中文 / é \x7f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeJsonString(c.first), c.second) << c.first;
    }
}

TEST(EscapeJsonString, DecodingGivesTheTextBackWhenItHoldsNoLineBreaks) {
    // The final backslash must be doubled, or it would escape whatever follows the text.
    const std::string text = u8"a \"quoted\" C:\\path\\ / 中文 \U0001F600 \t end\\";
    EXPECT_EQ(DecodeJsonString(EscapeJsonString(text)), text);
}

TEST(FitsHeaderLine, ALineBreakWouldStartAHeaderOfItsOwn) {
    EXPECT_TRUE(FitsHeaderLine("@0f3a9c2e7b1d4e6f8a0b2c4d6e8f0a1b"));
    EXPECT_TRUE(FitsHeaderLine("a b%\t"));
    EXPECT_FALSE(FitsHeaderLine("@a\r\nX-Evil:1"));
    EXPECT_FALSE(FitsHeaderLine("@a\n"));
    EXPECT_FALSE(FitsHeaderLine("\r"));
}

}  // namespace
