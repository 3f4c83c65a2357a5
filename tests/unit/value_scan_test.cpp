/*
 * Checks the text scanners with tables of input and expected output, run in plain loops. ScanValue
 * is driven through a position that it takes and updates, and through an output string, so its
 * cases check the return value, the value and the new position together. ScanEveryValue, CutValue,
 * DecodeJsonString and LeadingNumber are checked by their results alone.
 */
#include "service/value_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::string text;
    const char* key;
    // skip counts from the start of the key's match, not from its end: in the number case the
    // match is at 0 and the value begins at 0 + 7.
    std::size_t start, skip;
    char stop;
    // Tells only whether the key was found; a value with no stop character still gives true, with
    // an empty value.
    bool found;
    std::string value;
    // On success this is the index of the stop character in the raw text, escapes uncounted as
    // decoded. Without a stop it is just past the key's colon, 6 for Uin, and without the key it
    // stays at start.
    std::size_t next;
};

TEST(ScanValue, FindsSkipsStopsAndMovesTheChainOn) {
    const ScanCase cases[] = {
        {"number", "\"Uin\": 123,", "Uin", 0, 7, ',', true, "123", 10},
        {"string", "x \"City\": \"Paris\",", "City", 0, 9, '"', true, "Paris", 16},
        {"empty string", "\"RemarkName\": \"\",", "RemarkName", 0, 15, '"', true, "", 15},
        {"value at the very end", "\"City\": \"x\"", "City", 0, 9, '"', true, "x", 10},
        {"missing key", "\"Uin\": 1,", "Sex", 3, 7, ',', false, "", 3},
        {"missing comma", "\"Uin\": 123", "Uin", 0, 7, ',', true, "", 6},
        {"missing closing quote", "\"City\": \"abc", "City", 0, 9, '"', true, "", 7},
        {"skip past the end", "\"City\":", "City", 0, 9, '"', true, "", 7},
        {"from the start position", "\"Uin\": 1, \"Uin\": 2,", "Uin", 1, 7, ',', true, "2", 18},
        {"escaped quote stays in", "\"NickName\": \"a\\\"b\",", "NickName", 0, 13, '"', true, "a\"b", 17},
        {"escaped backslash before the end", "\"NickName\": \"a\\\\\",", "NickName", 0, 13, '"', true, "a\\", 16},
        {"backslash at the very end", "\"NickName\": \"a\\", "NickName", 0, 13, '"', true, "", 11},
        {"unicode escape", "\"NickName\": \"\\u4e2d\",", "NickName", 0, 13, '"', true, u8"中", 19},
    };
    for (const ScanCase& c : cases) {
        std::size_t position = c.start;
        // Starts non-empty so that a call that leaves the old value in place fails the cases
        // expecting an empty one.
        std::string value = "old";
        EXPECT_EQ(ScanValue(c.text, KeyText(c.key), position, c.skip, c.stop, value), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(position, c.next) << c.name;
    }
}

TEST(ScanValue, EveryValueInOrderAndAnEmptyKeyEnds) {
    const std::string text = "\"A\": \"1\", \"A\": \"2\", \"A\": \"3";
    // The third value has no closing quote: it still adds an empty entry, and the scan ends there.
    EXPECT_EQ(ScanEveryValue(text, KeyText("A"), 6, '"'), (std::vector<std::string>{"1", "2", ""}));
    EXPECT_EQ(ScanEveryValue("abc", "", 0, 'c').size(), 3u);
}

struct CutCase {
    std::string text, marker;
    char stop;
    std::string value;
};

// Unlike ScanValue, a missing stop character gives the rest of the text, as in the cookie case
// ending in abc.
TEST(CutValue, RunsToTheStopOrTheEnd) {
    const CutCase cases[] = {
        {"<img src=\"/qrcode/4aZx_w==?t=webwx\">", "src=\"/qrcode/", '?', "4aZx_w=="},
        {"window.code=200;\nwindow.redirect_uri=\"https://h/p?a=1\";", "window.redirect_uri=\"", '"',
         "https://h/p?a=1"},
        {"wxuin=1; wxsid=abc", "wxsid=", ';', "abc"},
        {"wxsid=abc; wxuin=1", "wxsid=", ';', "abc"},
        {"nothing here", "wxsid=", ';', ""},
        {"ends with the marker wxsid=", "wxsid=", ';', ""},
        {"wxsid=;", "wxsid=", ';', ""},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(CutValue(c.text, c.marker, c.stop), c.value) << c.text;
    }
}

// An escaped CR LF pair stays one break, while LF CR becomes two; raw breaks and malformed escapes
// pass unchanged. Lone surrogates and an escaped NUL become U+FFFD.
TEST(DecodeJsonString, DecodesEveryEscapeAndMakesLineBreaksCrLf) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"\\\" \\\\ \\/ \\b \\f \\t", "\" \\ / \b \f \t"},
        {"a\\r\\nb", "a\r\nb"},
        {"a\\nb", "a\r\nb"},
        {"a\\rb", "a\r\nb"},
        {"a\\n\\nb", "a\r\n\r\nb"},
        {"a\\n\\rb", "a\r\n\r\nb"},
        {"\\u4e2d\\u6587", u8"中文"},
        {"\\u00e9\\u0041", u8"éA"},
        {"\\ud83d\\ude00!", u8"\U0001F600!"},
        {"\\ud83dx", u8"\uFFFDx"},
        {"\\ude00", u8"\uFFFD"},
        {"a\\u0000b", u8"a\uFFFDb"},
        {"\\u12", "\\u12"},
        {"\\u12g4", "\\u12g4"},
        {"\\x", "\\x"},
        {"end\\", "end\\"},
        {"raw\r\nkept", "raw\r\nkept"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeJsonString(c.first), c.second) << c.first;
    }
}

// No leading digits gives 0, a sign included, and a number too large for int stops at 2147483647.
TEST(LeadingNumber, ReadsLeadingDigitsOnly) {
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {" 49", 49}, {"10000 ", 10000}, {"", 0}, {"x1", 0}, {"-1", 0}, {"99999999999999", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingNumber(c.first), c.second) << c.first;
    }
}

}  // namespace
