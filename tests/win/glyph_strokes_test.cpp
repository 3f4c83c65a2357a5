// Small Chinese text is drawn with every stroke: a face whose small sizes
// lose strokes makes "关于" read "关十". Each face and size the program draws
// with at 96 DPI draws characters whose horizontal strokes are easy to count;
// every stroke must show as its own band of ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_windows.h"
#include "text/gb18030.h"

namespace {

struct FontUse {
    const char* what;
    const char* face;
    int height;  // as CreateFont takes it: negative for the character height
    int width;
    int weight;
    bool italic;
    BYTE charset;
};

// The faces and sizes of the program's windows at 96 DPI.
const FontUse kUses[] = {
    {"chat view, header (10 pt)", "宋体", -13, 0, FW_NORMAL, false, GB2312_CHARSET},
    {"chat view, text (11 pt)", "宋体", -15, 0, FW_NORMAL, false, GB2312_CHARSET},
    {"list, name", "微软雅黑", 22, 8, FW_NORMAL, false, ANSI_CHARSET},
    {"list, remark", "微软雅黑", 17, 7, 0, true, ANSI_CHARSET},
    {"main window, nickname", "微软雅黑", 25, 10, 800, false, ANSI_CHARSET},
    {"main window, signature", "宋体", 15, 7, 0, true, ANSI_CHARSET},
    {"dialogs (8 pt)", "MS Shell Dlg", -11, 0, FW_NORMAL, false, DEFAULT_CHARSET},
    {"main window's dialog (9 pt)", "MS Shell Dlg", -12, 0, FW_NORMAL, false, DEFAULT_CHARSET},
    {"menus and captions", "Tahoma", -11, 0, FW_NORMAL, false, DEFAULT_CHARSET},
};

struct Glyph {
    const char* text;
    int strokes;  // horizontal strokes that run across most of it
};

const Glyph kGlyphs[] = {{"三", 3}, {"王", 3}, {"于", 2}, {"二", 2}};

struct Ink {
    int bands = 0;
    std::string picture;  // for the failure message: "#" dark, "+" grey
};

// Rows in which inked pixels cover at least 60 % of the ink's width are a
// stroke's; a run of such rows is one band.
Ink HorizontalBands(const CMemoryCanvas& canvas) {
    const auto darkness = [&](int x, int y) { return 255 - GetGValue(canvas.Pixel(x, y)); };
    int left = canvas.width(), right = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (darkness(x, y) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    Ink ink;
    if (right < left) {
        return ink;
    }
    bool inBand = false;
    for (int y = 0; y < canvas.height(); ++y) {
        int dark = 0;
        for (int x = left; x <= right; ++x) {
            const int d = darkness(x, y);
            dark += d > 40 ? 1 : 0;
            ink.picture += d < 26 ? '.' : char('0' + std::min(9, d / 26));
        }
        ink.picture += '\n';
        const bool stroke = dark * 10 >= (right - left + 1) * 6;
        ink.bands += stroke && !inBand ? 1 : 0;
        inBand = stroke;
    }
    return ink;
}

}  // namespace

TEST(GlyphStrokes, EveryFaceAndSizeOfTheProgramDrawsEveryStroke) {
    for (const FontUse& use : kUses) {
        HFONT font = CreateFontW(use.height, use.width, 0, 0, use.weight, use.italic, FALSE, FALSE, use.charset,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                                 Gb18030ToWide(use.face).c_str());
        ASSERT_NE(font, nullptr) << use.what;
        for (const Glyph& glyph : kGlyphs) {
            CMemoryCanvas canvas(48, 48, RGB(255, 255, 255));
            HGDIOBJ old = SelectObject(canvas.dc(), font);
            SetBkMode(canvas.dc(), TRANSPARENT);
            SetTextColor(canvas.dc(), RGB(0, 0, 0));
            const std::wstring text = Gb18030ToWide(glyph.text);
            TextOutW(canvas.dc(), 8, 8, text.c_str(), int(text.size()));
            SelectObject(canvas.dc(), old);
            const Ink ink = HorizontalBands(canvas);
            EXPECT_EQ(ink.bands, glyph.strokes) << use.what << ", " << use.face << " " << use.height << ": "
                                                << glyph.text << "\n" << ink.picture;
        }
        DeleteObject(font);
    }
}
