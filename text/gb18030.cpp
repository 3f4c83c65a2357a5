/*
 * Converts between GB18030 and Unicode one character at a time, with a char32_t code point as the
 * middle step. For byte sources a decoder returns the code point and sets how many bytes it took;
 * the loop turns kInvalid into "?", passes the result to an appender for the target form and moves
 * on by that length. UTF-16 sources are paired up in their own loop. On the GB18030 side the bytes
 * become a number, a cell for two-byte characters or a linear number for four-byte ones, which the
 * generated tables map to code points. The one piece of shared state is the reverse table in
 * BmpForms, constant once built.
 */
#include "text/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/gb18030_tables.h"

namespace {

// Lies above U+10FFFF, so it can never be mistaken for a decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kEuro = 0x20AC;
constexpr unsigned char kEuroByte = 0x80;  // where code page 936 keeps the euro sign
// One past the last linear number of a BMP character: 84 31 A4 39 gives 39419.
constexpr std::uint32_t kBmpLinearEnd = 39420;
constexpr std::uint32_t kBeyondBmpLinear = 189000;  // 90 30 81 30 is U+10000

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTwoByteTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
bool IsDigit(unsigned char c) { return c >= 0x30 && c <= 0x39; }

// The cast matters where char is signed: a byte such as 0x81 would otherwise be negative and fail
// the range tests above.
unsigned char ByteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

// The length test comes first, so a form cut off by the end of the text is refused without reading
// past it.
bool IsFourByteForm(std::string_view text, std::size_t at) {
    return at + 3 < text.size() && IsLead(ByteAt(text, at)) && IsDigit(ByteAt(text, at + 1)) &&
           IsLead(ByteAt(text, at + 2)) && IsDigit(ByteAt(text, at + 3));
}

// What a BMP code point is written as, built on first use: 0 for none,
// 1 + cell for a two-byte character, 1 + kTwoByteCells + linear number for a
// four-byte one (both fit in 16 bits).
const std::vector<std::uint16_t>& BmpForms() {
    static const std::vector<std::uint16_t> forms = [] {
        std::vector<std::uint16_t> table(0x10000, 0);
        for (const FourByteRun& run : kFourByteRuns) {
            for (std::uint32_t n = 0; n < run.length; ++n) {
                // The largest value is 1 + 23940 + 39419 = 63360, which is why 16 bits are enough.
                table[run.codePoint + n] = static_cast<std::uint16_t>(1 + kTwoByteCells + run.linear + n);
            }
        }
        // Runs after the four-byte loop on purpose: a code point present in both tables ends up
        // with its two-byte form.
        for (std::size_t cell = 0; cell < kTwoByteCells; ++cell) {
            const std::uint16_t codePoint = kTwoByteCodePoints[cell];
            if (codePoint != 0) {
                table[codePoint] = static_cast<std::uint16_t>(1 + cell);
            }
        }
        return table;
    }();
    return forms;
}

// Needs kFourByteRuns sorted by linear number. upper_bound finds the first run that starts after
// the number, so the one before it is the only candidate; a number past that run's length falls in
// a gap. A run from 100 with length 5 would take 100 to 104, and 105 would be kInvalid.
char32_t FourByteCodePoint(std::uint32_t linear) {
    if (linear < kBmpLinearEnd) {
        const FourByteRun* end = kFourByteRuns + kFourByteRunCount;
        const FourByteRun* run = std::upper_bound(
            kFourByteRuns, end, linear, [](std::uint32_t l, const FourByteRun& r) { return l < r.linear; });
        if (run == kFourByteRuns) {
            return kInvalid;
        }
        --run;
        return linear < std::uint32_t(run->linear) + run->length ? run->codePoint + (linear - run->linear)
                                                                  : kInvalid;
    }
    if (linear >= kBeyondBmpLinear && linear - kBeyondBmpLinear <= 0x10FFFF - 0x10000) {
        return 0x10000 + (linear - kBeyondBmpLinear);
    }
    return kInvalid;
}

// A zero in the main table means "no BMP character here"; the cell may still be one of the few
// listed beyond the BMP, and is invalid otherwise.
char32_t TwoByteCodePoint(std::size_t cell) {
    const std::uint16_t codePoint = kTwoByteCodePoints[cell];
    if (codePoint != 0) {
        return codePoint;
    }
    for (const TwoByteBeyondBmp& entry : kTwoByteBeyondBmp) {
        if (entry.cell == cell) {
            return entry.codePoint;
        }
    }
    return kInvalid;
}

// Reads the character at `at`; kInvalid for one that is not a character.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length) {
    const unsigned char b = ByteAt(text, at);
    // Set before any return, and at least 1, because the caller's loop advances by it even when
    // the character is invalid.
    length = Gb18030CharLength(text, at);
    if (b < 0x80) {
        return b;
    }
    if (b == kEuroByte) {
        return kEuro;
    }
    if (length == 2) {
        const unsigned char t = ByteAt(text, at + 1);
        // Trail 0x7F does not exist, so trails above it move down by one: 0x7E gives 62 and 0x80
        // gives 63. D6 D0 is cell 85 * 190 + 143 = 16293.
        return TwoByteCodePoint((b - 0x81) * kTwoByteTrails + (t < 0x7F ? t - 0x40 : t - 0x41));
    }
    if (length == 4) {
        // The four bytes are digits of a mixed-radix number with 126, 10, 126 and 10 values each.
        // For 84 31 A4 39 that is ((3 * 10 + 1) * 126 + 35) * 10 + 9 = 39419.
        const std::uint32_t linear = (((b - 0x81) * 10u + (ByteAt(text, at + 1) - 0x30)) * 126u +
                                      (ByteAt(text, at + 2) - 0x81)) * 10u +
                                     (ByteAt(text, at + 3) - 0x30);
        return FourByteCodePoint(linear);
    }
    return kInvalid;
}

// Inverse of the cell arithmetic in DecodeAt: cell 16293 is lead 85 and trail 143, written D6 D0.
// Trails from 63 up skip 0x7F.
void AppendTwoByte(std::string& out, std::size_t cell) {
    const std::size_t trail = cell % kTwoByteTrails;
    out.push_back(static_cast<char>(0x81 + cell / kTwoByteTrails));
    out.push_back(static_cast<char>(trail < 0x3F ? 0x40 + trail : 0x41 + trail));
}

// Takes the digits off from the last byte to the first. 189000 leaves 0, 0, 0 and 15, so the bytes
// are 90 30 81 30.
void AppendFourByte(std::string& out, std::uint32_t linear) {
    char bytes[4];
    bytes[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = static_cast<char>(0x30 + linear % 10);
    bytes[0] = static_cast<char>(0x81 + linear / 10);
    out.append(bytes, 4);
}

void AppendGb18030(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint == kEuro) {
        // Tested before the table lookup, so the euro sign is written as this single byte whatever
        // form the tables hold for it.
        out.push_back(static_cast<char>(kEuroByte));
    } else if (codePoint <= 0xFFFF) {
        const std::uint16_t form = BmpForms()[codePoint];
        if (form == 0) {
            out.push_back('?');
        } else if (form <= kTwoByteCells) {
            // Forms 1 to 23940 are cells 0 to 23939; 23941 is the four-byte linear number 0.
            AppendTwoByte(out, form - 1);
        } else {
            AppendFourByte(out, form - 1 - kTwoByteCells);
        }
    } else if (codePoint <= 0x10FFFF) {
        // These few have a two-byte form that must win over the computed four-byte one. Their
        // four-byte spelling can be read as well, but is written back in two bytes.
        for (const TwoByteBeyondBmp& entry : kTwoByteBeyondBmp) {
            if (entry.codePoint == codePoint) {
                AppendTwoByte(out, entry.cell);
                return;
            }
        }
        AppendFourByte(out, kBeyondBmpLinear + (codePoint - 0x10000));
    } else {
        out.push_back('?');
    }
}

template <class Units>
void AppendUtf16(Units& out, char32_t c) {
    using Unit = typename Units::value_type;
    if (c < 0x10000) {
        out.push_back(static_cast<Unit>(c));
    } else {
        // U+1F600 leaves 0xF600: the upper ten bits give D83D, the lower ten DE00.
        c -= 0x10000;
        out.push_back(static_cast<Unit>(0xD800 + (c >> 10)));
        out.push_back(static_cast<Unit>(0xDC00 + (c & 0x3FF)));
    }
}

template <class Units>
std::string FromUtf16(const Units& utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        char32_t c = utf16[at];
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 &&
            utf16[at + 1] <= 0xDFFF) {
            // The increment consumes the low surrogate, so the loop does not meet it again as a
            // lone one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(utf16[++at]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = U'?';
        }
        AppendGb18030(out, c);
    }
    return out;
}

// Reads one UTF-8 character; a broken sequence is kInvalid and spans its
// lead byte and the continuation bytes that still fit it.
char32_t DecodeUtf8At(std::string_view text, std::size_t at, std::size_t& length) {
    const unsigned char b = ByteAt(text, at);
    // Grows only as continuation bytes are accepted, so the byte that breaks a sequence is read
    // again as a new start: E4 B8 41 gives one "?" and then "A". ED A0 80 fails at its second byte
    // and gives three.
    length = 1;
    if (b < 0x80) {
        return b;
    }
    std::size_t need;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, c = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = b == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, c = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return kInvalid;
    }
    for (std::size_t n = 1; n <= need; ++n) {
        if (at + n >= text.size()) {
            return kInvalid;
        }
        const unsigned char next = ByteAt(text, at + n);
        if (next < (n == 1 ? low : 0x80) || next > (n == 1 ? high : 0xBF)) {
            return kInvalid;
        }
        // Each continuation byte adds six bits: E4 B8 AD goes from 4 to 0x138 to U+4E2D.
        c = (c << 6) | (next & 0x3F);
        length = n + 1;
    }
    return c;
}

template <class Out, class Append>
Out FromGb18030(std::string_view text, Append append) {
    Out out;
    out.reserve(text.size());
    // length is 0 only until DecodeAt sets it in the body, which happens before the first advance.
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const char32_t c = DecodeAt(text, at, length);
        append(out, c == kInvalid ? U'?' : c);
    }
    return out;
}

}  // namespace

// Does not check its argument: a surrogate or a value past U+10FFFF would be written as malformed
// UTF-8, so callers replace kInvalid first.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The second byte decides the form, since two-byte trails start at 0x40 and digits end at 0x39. A
// broken four-byte form counts as a single byte, so 81 30 41 is read as "?", "0", "A".
std::size_t Gb18030CharLength(std::string_view text, std::size_t at) {
    if (!IsLead(ByteAt(text, at)) || at + 1 >= text.size()) {
        return 1;
    }
    if (IsTwoByteTrail(ByteAt(text, at + 1))) {
        return 2;
    }
    return IsFourByteForm(text, at) ? 4 : 1;
}

std::string Gb18030ToUtf8(std::string_view text) { return FromGb18030<std::string>(text, AppendUtf8); }

std::u16string Gb18030ToUtf16(std::string_view text) {
    return FromGb18030<std::u16string>(text, AppendUtf16<std::u16string>);
}

std::wstring Gb18030ToWide(std::string_view text) {
    return FromGb18030<std::wstring>(text, AppendUtf16<std::wstring>);
}

std::string Utf8ToGb18030(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        const char32_t c = DecodeUtf8At(utf8, at, length);
        AppendGb18030(out, c == kInvalid ? U'?' : c);
    }
    return out;
}

std::string Utf16ToGb18030(std::u16string_view utf16) { return FromUtf16(utf16); }

std::string WideToGb18030(std::wstring_view utf16) { return FromUtf16(utf16); }
