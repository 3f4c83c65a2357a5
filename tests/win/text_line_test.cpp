// The lines the program draws itself: emoji in the emoji font (not the boxes
// GDI's font linking draws for characters beyond the BMP under Wine), the
// rest exactly where and as DrawTextW draws it, and "..." only between whole
// characters and emoji sequences. Each drawing is compared pixel for pixel
// with one the test makes from the pieces it expects.
#include "ui/text_line.h"

#include "text/gb18030.h"
#include "ui/dialog.h"
#include "ui/emoji_font.h"
#include "ui/text_line_static.h"
#include "ui/window_text.h"

#include "res/resource.h"

#include "test_windows.h"

#include <gtest/gtest.h>

#include <usp10.h>

#include <string>
#include <vector>

namespace {

const COLORREF kBack = RGB(245, 245, 245);
const int kWidth = 240, kHeight = 40;

UINT AlignFormat(LineAlign align) {
    return align == LineAlign::Top ? DT_TOP : align == LineAlign::Middle ? DT_VCENTER : DT_BOTTOM;
}

// A canvas with the contact list's name font selected and its colours.
struct CLineCanvas : CMemoryCanvas {
    CLineCanvas() : CMemoryCanvas(kWidth, kHeight, kBack) {
        m_font = CreateFontW(22, 8, 0, 0, 400, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_SWISS, L"微软雅黑");
        m_old = SelectObject(dc(), m_font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc(), &metrics);
        // The emoji face at the size of the letters, in their own proportions.
        LOGFONTW emoji{};
        GetObjectW(m_font, sizeof emoji, &emoji);
        lstrcpynW(emoji.lfFaceName, EmojiFontFace().c_str(), LF_FACESIZE);
        emoji.lfHeight = -(metrics.tmHeight - metrics.tmInternalLeading);
        emoji.lfWidth = 0;
        emoji.lfCharSet = DEFAULT_CHARSET;
        m_emojiFont = CreateFontIndirectW(&emoji);
        SetBkColor(dc(), kBack);
        SetTextColor(dc(), RGB(0, 0, 0));
    }
    ~CLineCanvas() {
        SelectObject(dc(), m_old);
        DeleteObject(m_font);
        DeleteObject(m_emojiFont);
    }

    int TextWidth(const std::wstring& text, bool emoji) {
        SelectObject(dc(), emoji ? m_emojiFont : m_font);
        int width = 0;
        if (emoji) {
            SCRIPT_STRING_ANALYSIS analysis = nullptr;
            ScriptStringAnalyse(dc(), text.data(), int(text.size()), int(text.size()) * 2 + 16, -1, SSA_GLYPHS, 0,
                                nullptr, nullptr, nullptr, nullptr, nullptr, &analysis);
            width = ScriptString_pSize(analysis)->cx;
            ScriptStringFree(&analysis);
        } else {
            SIZE size{};
            GetTextExtentPoint32W(dc(), text.c_str(), int(text.size()), &size);
            width = size.cx;
        }
        SelectObject(dc(), m_font);
        return width;
    }

    // Text pieces drawn by DrawTextW itself, emoji by Uniscribe in the emoji
    // font on the text's baseline, then "..." when asked.
    void DrawPieces(const std::vector<std::pair<std::wstring, bool>>& pieces, const RECT& rect, LineAlign align,
                    bool ellipsis) {
        TEXTMETRICW text{}, emoji{};
        GetTextMetricsW(dc(), &text);
        SelectObject(dc(), m_emojiFont);
        GetTextMetricsW(dc(), &emoji);
        SelectObject(dc(), m_font);
        const int top = align == LineAlign::Top      ? rect.top
                        : align == LineAlign::Bottom ? rect.bottom - text.tmHeight
                                                     : rect.top + (rect.bottom - rect.top) / 2 - text.tmHeight / 2;
        int x = rect.left;
        for (const auto& [piece, isEmoji] : pieces) {
            if (isEmoji) {
                SelectObject(dc(), m_emojiFont);
                SCRIPT_STRING_ANALYSIS analysis = nullptr;
                ScriptStringAnalyse(dc(), piece.data(), int(piece.size()), int(piece.size()) * 2 + 16, -1, SSA_GLYPHS,
                                    0, nullptr, nullptr, nullptr, nullptr, nullptr, &analysis);
                ScriptStringOut(analysis, x, top + text.tmAscent - emoji.tmAscent, ETO_CLIPPED, &rect, 0, 0, FALSE);
                ScriptStringFree(&analysis);
                SelectObject(dc(), m_font);
            } else {
                RECT bounds{x, rect.top, rect.right, rect.bottom};
                DrawTextW(dc(), piece.c_str(), int(piece.size()), &bounds,
                          DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | AlignFormat(align));
            }
            x += TextWidth(piece, isEmoji);
        }
        if (ellipsis) {
            RECT bounds{x, rect.top, rect.right, rect.bottom};
            DrawTextW(dc(), L"...", 3, &bounds, DT_SINGLELINE | DT_LEFT | AlignFormat(align));
        }
    }

    HFONT m_font, m_emojiFont;
    HGDIOBJ m_old;
};

int DifferentPixels(const CMemoryCanvas& a, const CMemoryCanvas& b, int left = 0, int right = kWidth) {
    int different = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = left; x < right; ++x) {
            different += a.Pixel(x, y) != b.Pixel(x, y);
        }
    }
    return different;
}

int Ink(const CMemoryCanvas& canvas, int left, int right) {
    int ink = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = left; x < right; ++x) {
            ink += canvas.Pixel(x, y) != kBack;
        }
    }
    return ink;
}

}  // namespace

// Whole lines, at the three alignments the list uses, and lines too long for
// their rectangle: the drawing is the expected pieces, cut where a line may end.
TEST(TextLine, EmojiInTheEmojiFontAndCutsBetweenWholeCharacters) {
    ASSERT_FALSE(EmojiFontFace().empty()) << "no emoji font: the tests' Wine prefix has Symbola";
    using Pieces = std::vector<std::pair<std::wstring, bool>>;
    CLineCanvas measure;
    const int ellipsis = measure.TextWidth(L"...", false);
    const int name = measure.TextWidth(L"孙涛", false);
    const int thumb = measure.TextWidth(L"👍", true);
    struct Case {
        const char* name;
        const char* utf8;
        LineAlign align;
        int width;  // of the rectangle
        Pieces expected;
        bool ellipsis;
    };
    const Case cases[] = {
        {"emoji nickname, middle", u8"孙涛👍🏽", LineAlign::Middle, kWidth, {{L"孙涛", false}, {L"👍🏽", true}}, false},
        {"emoji between texts, top", u8"a😀b🐱", LineAlign::Top, kWidth,
         {{L"a", false}, {L"😀", true}, {L"b", false}, {L"🐱", true}}, false},
        {"selector and GBK star, bottom", u8"☀️晴★", LineAlign::Bottom, kWidth,
         {{L"☀️", true}, {L"晴★", false}}, false},
        {"every character as it is", u8"Tom&Jerry 🐱", LineAlign::Middle, kWidth,
         {{L"Tom&Jerry ", false}, {L"🐱", true}}, false},
        {"cut before the emoji", u8"孙涛👍🏽孙涛", LineAlign::Middle, name + ellipsis + thumb / 2, {{L"孙涛", false}},
         true},
        // Room for the emoji without its skin tone: the sequence goes whole.
        {"cut before a sequence", u8"孙涛👍🏽孙涛", LineAlign::Middle, name + thumb + ellipsis, {{L"孙涛", false}},
         true},
        {"cut after a sequence", u8"孙涛👍🏽孙涛", LineAlign::Top, name + measure.TextWidth(L"👍🏽", true) + ellipsis + 2,
         {{L"孙涛", false}, {L"👍🏽", true}}, true},
        {"room for nothing but the dots", u8"👍孙涛", LineAlign::Middle, ellipsis + 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT rect{0, 0, c.width, kHeight};
        CLineCanvas drawn, expected;
        DrawTextLine(drawn.dc(), Utf8ToGb18030(c.utf8), rect, c.align);
        expected.DrawPieces(c.expected, rect, c.align, c.ellipsis);
        EXPECT_EQ(DifferentPixels(drawn, expected), 0);
        EXPECT_GT(Ink(drawn, 0, kWidth), 0);
        // The device context keeps its font.
        EXPECT_EQ(GetCurrentObject(drawn.dc(), OBJ_FONT), drawn.m_font);
    }
}

// A text without emoji is DrawTextW's drawing; with emoji, the text part is
// still that drawing and the emoji are not what DrawTextW draws for them
// here (a box per UTF-16 unit).
TEST(TextLine, TextAsDrawTextWDrawsItAndEmojiNotAsBoxes) {
    const RECT rect{0, 0, kWidth, kHeight};
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER;
    {
        CLineCanvas drawn, byDrawText;
        const std::wstring longName(60, L'名');
        DrawTextLine(drawn.dc(), WideToGb18030(longName), rect, LineAlign::Middle);
        RECT bounds = rect;
        DrawTextW(byDrawText.dc(), longName.c_str(), -1, &bounds, format);
        EXPECT_EQ(DifferentPixels(drawn, byDrawText), 0);
    }
    CLineCanvas drawn, byDrawText;
    DrawTextLine(drawn.dc(), Utf8ToGb18030(u8"孙涛🐱"), rect, LineAlign::Middle);
    RECT bounds = rect;
    DrawTextW(byDrawText.dc(), L"孙涛🐱", -1, &bounds, format);
    const int name = drawn.TextWidth(L"孙涛", false);
    EXPECT_EQ(DifferentPixels(drawn, byDrawText, 0, name), 0);
    EXPECT_GT(DifferentPixels(drawn, byDrawText, name, kWidth), 20);
}

// The main window's nickname is such a line: its static draws its text with
// DrawTextLine, in the font it was given, on the brush and in the colour its
// parent gives (as the system's statics do).
TEST(TextLine, TheNicknameStaticDrawsItsTextInItsFontAndColours) {
    const COLORREF pink = RGB(255, 0, 128), band = RGB(20, 200, 20);
    struct CBand : CDialogBase {
        CBand() : CDialogBase(IDD_MAIN) {}
        const MessageMap& GetMessageMap() const override {
            static const MessageMap map = {MapMessage(WM_CTLCOLORSTATIC, &CBand::OnCtlColor)};
            return map;
        }
        LRESULT OnCtlColor(WPARAM wParam, LPARAM) {
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 128));
            return reinterpret_cast<LRESULT>(brush);
        }
        HBRUSH brush = CreateSolidBrush(RGB(20, 200, 20));
    } dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    CTextLineStatic nickname;
    ASSERT_TRUE(nickname.SubclassDlgItem(IDC_NICKNAME, dialog.GetSafeHwnd()));
    CLineCanvas fonts;
    MoveWindow(nickname.GetSafeHwnd(), 0, 0, kWidth, kHeight, FALSE);
    SendMessageW(nickname.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(fonts.m_font), FALSE);
    const std::string text = Utf8ToGb18030(u8"青岚🐱");
    nickname.SetWindowText(text);
    EXPECT_EQ(nickname.GetWindowText(), text);

    CMemoryCanvas drawn(kWidth, kHeight, RGB(0, 0, 0)), expected(kWidth, kHeight, RGB(0, 0, 0));
    SendMessageW(nickname.GetSafeHwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn.dc()), PRF_CLIENT);
    const RECT all{0, 0, kWidth, kHeight};
    FillRect(expected.dc(), &all, dialog.brush);
    SelectObject(expected.dc(), fonts.m_font);
    SetTextColor(expected.dc(), pink);
    SetBkMode(expected.dc(), TRANSPARENT);
    DrawTextLine(expected.dc(), text, all, LineAlign::Top);
    EXPECT_EQ(DifferentPixels(drawn, expected), 0);
    EXPECT_EQ(drawn.Pixel(kWidth - 1, kHeight - 1), band);
    int pinkInk = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            pinkInk += drawn.Pixel(x, y) == pink;
        }
    }
    EXPECT_GT(pinkInk, 20);
    dialog.DestroyWindow();
    DeleteObject(dialog.brush);
}
