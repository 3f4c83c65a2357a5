#include "files/image_size.h"

namespace {

std::uint32_t Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::uint32_t BigEndian16(std::string_view b, std::size_t at) { return Byte(b, at) << 8 | Byte(b, at + 1); }
std::uint32_t BigEndian32(std::string_view b, std::size_t at) { return BigEndian16(b, at) << 16 | BigEndian16(b, at + 2); }
std::uint32_t LittleEndian16(std::string_view b, std::size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }
std::uint32_t LittleEndian32(std::string_view b, std::size_t at) {
    return LittleEndian16(b, at) | LittleEndian16(b, at + 2) << 16;
}

std::optional<ImageSize> Sized(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return ImageSize{width, height};
}

// The frame header (SOFn) of a JPEG, found by walking its segments: every
// segment before it says its length; markers without a length stand alone.
std::optional<ImageSize> JpegSize(std::string_view b) {
    std::size_t at = 2;  // after SOI
    while (at + 1 < b.size()) {
        if (Byte(b, at) != 0xFF) {
            return std::nullopt;  // not at a marker: damaged
        }
        const std::uint32_t marker = Byte(b, at + 1);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || at + 4 > b.size()) {
            return std::nullopt;  // the image data or its end before any frame header
        }
        const std::size_t length = BigEndian16(b, at + 2);
        if (length < 2) {
            return std::nullopt;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // length, precision, height, width
            if (length < 7 || at + 9 > b.size()) {
                return std::nullopt;
            }
            return Sized(BigEndian16(b, at + 7), BigEndian16(b, at + 5));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> ImagePixelSize(std::string_view b) {
    if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF) {
        return JpegSize(b);
    }
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR") {
        return Sized(BigEndian32(b, 16), BigEndian32(b, 20));
    }
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) {
        return Sized(LittleEndian16(b, 6), LittleEndian16(b, 8));
    }
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        const std::uint32_t header = LittleEndian32(b, 14);
        if (header == 12) {  // the old OS/2 header: 16-bit sides
            return Sized(LittleEndian16(b, 18), LittleEndian16(b, 20));
        }
        const auto height = std::int32_t(LittleEndian32(b, 22));  // negative: rows top-down
        const std::uint32_t rows = height < 0 ? 0u - std::uint32_t(height) : std::uint32_t(height);
        return header >= 40 ? Sized(LittleEndian32(b, 18), rows) : std::nullopt;
    }
    return std::nullopt;
}
