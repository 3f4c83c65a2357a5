// The program's text (GB18030) against the C library's converters, over every
// Unicode scalar value and every two- and four-byte code; named texts through
// every conversion; broken input; walking by characters.
#include "text/gb18030.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

// One iconv conversion of a whole input; nothing when iconv refuses it.
class Iconv {
public:
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(handle_); }
    bool Usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    std::optional<std::string> operator()(const std::string& input) const {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string in = input;
        char out[32];
        char* inPtr = in.data();
        char* outPtr = out;
        std::size_t inLeft = in.size(), outLeft = sizeof out;
        if (iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            return std::nullopt;
        }
        return std::string(out, sizeof out - outLeft);
    }

private:
    iconv_t handle_;
};

std::string Utf32(char32_t c) { return std::string(reinterpret_cast<const char*>(&c), 4); }

std::string Utf8(char32_t c) {
    static const Iconv toUtf8("UTF-8", "UTF-32LE");
    return *toUtf8(Utf32(c));
}

std::u16string Utf16(char32_t c) {
    if (c < 0x10000) return std::u16string(1, char16_t(c));
    c -= 0x10000;
    return {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
}

std::string FourByte(std::uint32_t linear) {
    char bytes[4];
    bytes[3] = char(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = char(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = char(0x30 + linear % 10);
    bytes[0] = char(0x81 + linear / 10);
    return std::string(bytes, 4);
}

const char32_t kEuro = 0x20AC;

}  // namespace

// Every scalar value: the bytes iconv's GB18030 writes (the euro sign keeps
// code page 936's single byte), "?" exactly where iconv has none, and every
// written character reads back as itself from both UTF-8 and UTF-16.
TEST(Gb18030, EveryScalarValueAsIconvWritesIt) {
    Iconv gb18030("GB18030", "UTF-32LE");
    ASSERT_TRUE(gb18030.Usable());
    int unmapped = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::optional<std::string> expected = gb18030(Utf32(c));
        const std::string fromUtf8 = Utf8ToGb18030(Utf8(c));
        const std::string fromUtf16 = Utf16ToGb18030(Utf16(c));
        ASSERT_EQ(fromUtf8, fromUtf16) << std::hex << uint32_t(c);
        if (!expected) {
            ASSERT_EQ(fromUtf8, "?") << std::hex << uint32_t(c);
            ++unmapped;
            continue;
        }
        ASSERT_EQ(fromUtf8, c == kEuro ? "\x80"s : *expected) << std::hex << uint32_t(c);
        ASSERT_EQ(Gb18030ToUtf8(fromUtf8), Utf8(c)) << std::hex << uint32_t(c);
        ASSERT_EQ(Gb18030ToUtf16(fromUtf8), Utf16(c)) << std::hex << uint32_t(c);
    }
    // The private-use code points whose two-byte cells now hold standard characters.
    EXPECT_LE(unmapped, 24);
}

// What code page 936 holds keeps its bytes: earlier runs' files read the same.
TEST(Gb18030, GbkTextKeepsItsBytes) {
    Iconv cp936("CP936", "UTF-32LE");
    ASSERT_TRUE(cp936.Usable());
    int held = 0;
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (const std::optional<std::string> gbk = cp936(Utf32(c))) {
            ASSERT_EQ(Utf8ToGb18030(Utf8(c)), *gbk) << std::hex << uint32_t(c);
            ++held;
        }
    }
    EXPECT_GT(held, 21000);
}

// Every two-byte cell and every four-byte code reads as iconv reads it; the
// single byte 0x80 is the euro sign, as in code page 936.
TEST(Gb18030, EveryCodeReadsAsIconvReadsIt) {
    Iconv toUtf8("UTF-8", "GB18030");
    ASSERT_TRUE(toUtf8.Usable());
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string code{char(lead), char(trail)};
            ASSERT_EQ(Gb18030ToUtf8(code), toUtf8(code).value_or("?")) << std::hex << lead << trail;
        }
    }
    // The BMP's four-byte codes, the gap after them, and the planes beyond
    // (sampled: every 97th code, and both ends).
    for (std::uint32_t linear = 0; linear < 1237576 + 20; linear += linear < 39420 + 20 ? 1 : 97) {
        const std::string code = FourByte(linear);
        ASSERT_EQ(Gb18030ToUtf8(code), toUtf8(code).value_or("?")) << linear;
    }
    EXPECT_EQ(Gb18030ToUtf8(FourByte(1237575)), u8"\U0010FFFF");
    EXPECT_EQ(Gb18030ToUtf8(FourByte(1237576)), "?");
    EXPECT_EQ(Gb18030ToUtf8("\x80"), u8"€");
    EXPECT_EQ(Gb18030ToUtf8("\xA2\xE3"), u8"€");
}

// Texts users write, through every conversion, byte for byte.
TEST(Gb18030, TextsThroughEveryConversion) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string gb18030;
    };
    const Case cases[] = {
        {"GBK-only Chinese", u8"徐雨萱，你好", "\xD0\xEC\xD3\xEA\xDD\xE6\xA3\xAC\xC4\xE3\xBA\xC3"},
        {"Latin with accents", u8"é ü ©", "\xA8\xA6 \xA8\xB9 \x81\x30\x84\x38"},
        {"emoji", u8"🐱😀👍", "\x94\x39\xCE\x33\x94\x39\xFC\x36\x94\x39\xD1\x31"},
        {"emoji with variation selector", u8"☀️", "\x81\x37\xA2\x37\x84\x31\x82\x35"},
        {"emoji with skin tone", u8"👍🏽", "\x94\x39\xD1\x31\x94\x39\xC9\x31"},
        {"CJK extension B", u8"𠀀", "\x95\x32\x82\x36"},
        {"beyond-BMP character with a two-byte code", u8"𠂇", "\xFE\x51"},
        {"markers beside four-byte characters", u8"[SELF]😀||||😀", "[SELF]\x94\x39\xFC\x36||||\x94\x39\xFC\x36"},
        {"nickname of the list", u8"徐雨萱🐱", "\xD0\xEC\xD3\xEA\xDD\xE6\x94\x39\xCE\x33"},
        {"zero kept", u8"a\0b"s, "a\0b"s},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToGb18030(c.utf8), c.gb18030) << c.name;
        EXPECT_EQ(Gb18030ToUtf8(c.gb18030), c.utf8) << c.name;
        const std::u16string utf16 = Gb18030ToUtf16(c.gb18030);
        EXPECT_EQ(Utf16ToGb18030(utf16), c.gb18030) << c.name;
    }
    EXPECT_EQ(Gb18030ToUtf16(Utf8ToGb18030(u8"徐🐱")), u"徐🐱");
}

// Broken input becomes "?" for the broken part alone; the rest survives.
TEST(Gb18030, BrokenInputBecomesQuestionMarks) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case fromUtf8[] = {
        {"stray continuation byte", "a\x80z", "a?z"},
        {"lead without its continuation", "a\xE4z", "a?z"},
        {"cut short at the end", "a\xF0\x9F\x98", "a?"},
        {"overlong slash", "\xC0\xAF/", "?" "?/"},
        {"encoded surrogate", "\xED\xA0\x80!", "?" "?" "?!"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"byte 0xFF", "\xFF" "a", "?a"},
    };
    for (const Case& c : fromUtf8) EXPECT_EQ(Utf8ToGb18030(c.input), c.expected) << c.name;
    const Case fromGb18030[] = {
        {"lead at the end", "a\x81", "a?"},
        {"lead before an ASCII byte", "\x81\x20z", "? z"},
        {"lead before a digit that begins no four-byte form", "\x81\x30z", "?0z"},
        {"byte 0xFF", "\xFF" "a", "?a"},
        {"four-byte code between the planes", "\x85\x30\x81\x30" "a", "?a"},
        {"four-byte code after the last plane", "\xE4\x30\x81\x30", "?"},
    };
    for (const Case& c : fromGb18030) EXPECT_EQ(Gb18030ToUtf8(c.input), c.expected) << c.name;
    EXPECT_EQ(Utf16ToGb18030(u"a\xD800z"), "a?z");
    EXPECT_EQ(Utf16ToGb18030(u"a\xDC00"), "a?");
    EXPECT_EQ(Utf16ToGb18030(u"\xDBFF\xDBFF\xDFFF"), "?\xE3\x32\x9A\x35");
}

TEST(Gb18030, CharacterLengths) {
    const std::string text = "a\xB1\xA3\x94\x39\xCE\x33" "b";  // a 保 🐱 b
    const std::size_t lengths[] = {1, 2, 0, 4, 0, 0, 0, 1};
    for (std::size_t at = 0; at < text.size(); at += lengths[at]) {
        EXPECT_EQ(Gb18030CharLength(text, at), lengths[at]) << at;
    }
    EXPECT_EQ(Gb18030CharLength("\x81\x30\x81", 0), 1u);  // cut short: the lead stands alone
}
