#pragma once
// The generated GB18030 tables (text/make-gb18030-tables writes the source;
// a regenerated table of another size does not compile against these counts).
#include <cstddef>
#include <cstdint>

// Two-byte cells: lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE, in that order.
constexpr std::size_t kTwoByteTrails = 190;
constexpr std::size_t kTwoByteCells = 126 * kTwoByteTrails;
extern const std::uint16_t kTwoByteCodePoints[kTwoByteCells];

// The few two-byte cells whose character lies beyond the BMP.
struct TwoByteBeyondBmp {
    std::uint16_t cell;
    std::uint32_t codePoint;
};
constexpr std::size_t kTwoByteBeyondBmpCount = 6;
extern const TwoByteBeyondBmp kTwoByteBeyondBmp[kTwoByteBeyondBmpCount];

// Four-byte codes of BMP characters: `length` consecutive linear numbers from
// `linear` hold consecutive code points from `codePoint`.
struct FourByteRun {
    std::uint16_t linear;
    std::uint16_t codePoint;
    std::uint16_t length;
};
constexpr std::size_t kFourByteRunCount = 210;
extern const FourByteRun kFourByteRuns[kFourByteRunCount];
