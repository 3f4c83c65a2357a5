// The program's text conversions as the Windows build compiles them: the same
// bytes as the native build, whatever the system's code page.
#include "text/gb18030.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct ConversionCase {
    const char* name;
    std::string utf8;
    std::string gb18030;
};

}  // namespace

TEST(TextConversionWin32, Cases) {
    const ConversionCase cases[] = {
        {"ASCII", "Hello, {\"Ret\": 0}\r\n~", "Hello, {\"Ret\": 0}\r\n~"},
        {"empty", "", ""},
        {"Chinese as GBK writes it", u8"保密", "\xB1\xA3\xC3\xDC"},
        {"literal of the program", u8"青岚", "青岚"},
        {"emoji between Chinese", u8"保\U0001F600密", "\xB1\xA3\x94\x39\xFC\x36\xC3\xDC"},
        {"Thai letter between ASCII", u8"a\u0E01b", "a\x81\x32\xCE\x39" "b"},
        {"zero kept", u8"保\0密"s, "\xB1\xA3\0\xC3\xDC"s},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(Utf8ToGb18030(c.utf8), c.gb18030) << c.name;
        EXPECT_EQ(Gb18030ToUtf8(c.gb18030), c.utf8) << c.name;
        EXPECT_EQ(Utf16ToGb18030(Gb18030ToUtf16(c.gb18030)), c.gb18030) << c.name;
    }
}
