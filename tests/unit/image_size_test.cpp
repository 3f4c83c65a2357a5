// The size an image file's header gives, before any decoding: every format
// a head image comes in, the segments a JPEG may hold before its frame
// header, and headers that are cut, damaged or of another kind.
#include "files/image_size.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

// A JPEG up to its frame header: SOI, the segments given, then SOFn.
std::string Jpeg(const std::string& before, int sof, int width, int height) {
    return Bytes({0xFF, 0xD8}) + before +
           Bytes({0xFF, sof, 0x00, 0x11, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3}) +
           std::string(9, '\0');
}

const std::string kApp0 = Bytes({0xFF, 0xE0, 0x00, 0x10}) + "JFIF" + std::string(10, '\0');
const std::string kTables = Bytes({0xFF, 0xDB, 0x00, 0x04, 0, 0}) + Bytes({0xFF, 0xC4, 0x00, 0x03, 0});

TEST(ImageSize, ReadsEveryFormatFromItsHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t width, height;
    };
    std::string png = "\x89PNG\r\n\x1a\n" + Bytes({0, 0, 0, 13}) + "IHDR" + Bytes({0, 0, 0x01, 0x2C, 0, 0, 0x01, 0});
    const Case cases[] = {
        {"baseline JPEG after JFIF, tables and a Huffman table (C4 is no frame)", Jpeg(kApp0 + kTables, 0xC0, 640, 480),
         640, 480},
        {"progressive JPEG", Jpeg(kApp0, 0xC2, 132, 132), 132, 132},
        {"JPEG with fill bytes before a marker", Jpeg(Bytes({0xFF, 0xFF}) + kApp0, 0xC0, 4000, 8), 4000, 8},
        {"JPEG of 65535 x 65535", Jpeg("", 0xC1, 65535, 65535), 65535, 65535},
        {"PNG", png, 300, 256},
        {"GIF", "GIF89a" + Bytes({0x1E, 0, 0x14, 0}), 30, 20},
        {"BMP", "BM" + std::string(12, '\0') + Bytes({40, 0, 0, 0, 64, 0, 0, 0, 48, 0, 0, 0}), 64, 48},
        {"BMP top-down (negative height)",
         "BM" + std::string(12, '\0') + Bytes({40, 0, 0, 0, 64, 0, 0, 0, 0xD0, 0xFF, 0xFF, 0xFF}), 64, 48},
        {"BMP with the old 12-byte header", "BM" + std::string(12, '\0') + Bytes({12, 0, 0, 0, 7, 0, 9, 0, 1, 0, 24, 0}),
         7, 9},
    };
    for (const Case& c : cases) {
        const std::optional<ImageSize> size = ImagePixelSize(c.bytes);
        ASSERT_TRUE(size.has_value()) << c.name;
        EXPECT_EQ(size->width, c.width) << c.name;
        EXPECT_EQ(size->height, c.height) << c.name;
    }
}

TEST(ImageSize, HeadersCutDamagedOrOfAnotherKindHaveNoSize) {
    const std::string whole = Jpeg(kApp0, 0xC0, 640, 480);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "<html>error</html>"},
        {"JPEG cut inside its frame header", whole.substr(0, 2 + kApp0.size() + 7)},
        {"JPEG cut inside a segment's length", whole.substr(0, 3 + 1)},
        {"JPEG whose segment runs past the end", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x7F, 0xFF, 1, 2})},
        {"JPEG whose image data comes before a frame header", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 1, 2, 3})},
        {"JPEG with bytes between its segments", Bytes({0xFF, 0xD8}) + kApp0 + "x" + whole.substr(2 + kApp0.size())},
        {"JPEG with a segment length below 2", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0, 0})},
        {"JPEG of width 0", Jpeg("", 0xC0, 0, 480)},
        {"PNG without IHDR first", "\x89PNG\r\n\x1a\n" + Bytes({0, 0, 0, 13}) + "IDAT" + std::string(8, '\1')},
        {"GIF of height 0", "GIF87a" + Bytes({5, 0, 0, 0})},
        {"GIF cut", "GIF89a" + Bytes({5, 0})},
        {"BMP with an unknown header size", "BM" + std::string(12, '\0') + Bytes({20, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ImagePixelSize(c.bytes).has_value()) << c.name;
    }
}

}  // namespace
