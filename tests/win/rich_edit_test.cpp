// The rich edit wrapper: the Unicode control is Msftedit's where msftedit.dll
// loads (Wine has it), asked for advanced typography; it takes formatted
// Chinese text and emoji, and a class over it receives the control's own
// messages through its table (what a context menu needs).
#include "ui/dialog.h"
#include "ui/emoji_font.h"
#include "ui/rich_edit.h"

#include "res/resource.h"
#include "text/rtf_document.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

namespace {

class CMenuEdit : public CRichEditCtrl {
public:
    int rightClicks = 0;
    // The typography asked for at creation and the control's answer.
    WPARAM typographyAsked = 0;
    LPARAM typographyMask = 0;
    LRESULT typographyAnswer = -1;

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapMessage(WM_RBUTTONUP, &CMenuEdit::OnRButtonUp),
                                       MapMessage(EM_SETTYPOGRAPHYOPTIONS, &CMenuEdit::OnSetTypography)};
        return map;
    }

private:
    LRESULT OnSetTypography(WPARAM options, LPARAM mask) {
        typographyAsked = options;
        typographyMask = mask;
        typographyAnswer = Default();
        return typographyAnswer;
    }
    LRESULT OnRButtonUp(WPARAM, LPARAM) {
        ++rightClicks;
        return 0;  // not passed on to the control
    }
};

TEST(RichEdit, HoldsFormattedTextAndRoutesItsOwnMessages) {
    struct CParent : CDialogBase {
        CParent() : CDialogBase(IDD_CHAT) {}
    } parent;
    ASSERT_TRUE(parent.Create(nullptr));
    ASSERT_TRUE(CRichEditCtrl::InitRichEdit());
    CMenuEdit view;
    RECT rect{10, 10, 300, 200};
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, rect,
                            parent.GetSafeHwnd(), IDC_MESSAGE_VIEW));
    wchar_t className[32] = {};
    GetClassNameW(view.GetSafeHwnd(), className, 32);
    EXPECT_EQ(_wcsicmp(className, MSFTEDIT_CLASS), 0) << className;  // class names match in any case
    EXPECT_STREQ(CRichEditCtrl::ControlClass(), MSFTEDIT_CLASS);
    // Asked for advanced typography; what the control reports using is what
    // it answered (Wine's rich edit refuses the option and draws as before).
    EXPECT_EQ(view.typographyAsked, WPARAM(TO_ADVANCEDTYPOGRAPHY));
    EXPECT_EQ(view.typographyMask, LPARAM(TO_ADVANCEDTYPOGRAPHY));
    EXPECT_EQ(view.typographyAnswer != 0, (view.TypographyOptions() & TO_ADVANCEDTYPOGRAPHY) != 0);
    std::printf("rich edit class %ls, advanced typography %s\n", className, view.typographyAnswer ? "on" : "refused");
    EXPECT_EQ(GetDlgCtrlID(view.GetSafeHwnd()), IDC_MESSAGE_VIEW);

    CHARFORMATW format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
    format.yHeight = 200;
    format.crTextColor = RGB(255, 0, 0);
    lstrcpynW(format.szFaceName, L"宋体", LF_FACESIZE);
    view.SetSel(0, -1);
    EXPECT_TRUE(view.SetSelectionCharFormat(format));
    view.ReplaceSel("小明 12:00:01\r\n", false);
    view.SetSel(-1, -1);
    view.ReplaceSel("  你好", false);
    EXPECT_EQ(view.GetWindowText(), "小明 12:00:01\r\n  你好");  // more bytes than characters

    view.SetSel(1, 1);
    CHARFORMATW got{};
    got.cbSize = sizeof(got);
    view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(got.yHeight, 200);

    // Emoji take the system's emoji font (a rich edit without font fallback,
    // like Wine's, draws them as boxes in a text font); the text around them
    // keeps its face.
    view.SetWindowText("");
    view.SetSel(0, 0);
    EXPECT_TRUE(view.ReplaceSelWithRtf(RtfDocument({{"宋🐱a👍🏽", RGB(255, 0, 0), 200, "宋体"}},
                                                   WideToGb18030(EmojiFontFace()))));
    EXPECT_EQ(view.GetWindowText(), "宋🐱a👍🏽");
    const auto faceAt = [&view](long at) {
        view.SetSel(at, at + 1);
        CHARFORMATW f{};
        f.cbSize = sizeof(f);
        view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
        return std::wstring(f.szFaceName);
    };
    const std::wstring emojiFace = EmojiFontFace().empty() ? L"宋体" : EmojiFontFace();
    const std::pair<long, std::wstring> faces[] = {{0, L"宋体"}, {1, emojiFace}, {3, L"宋体"}, {4, emojiFace}, {6, emojiFace}};
    for (const auto& [at, face] : faces) EXPECT_EQ(faceAt(at), face) << at;

    view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(view.rightClicks, 1);
    parent.DestroyWindow();
    EXPECT_EQ(view.GetSafeHwnd(), nullptr);
}

// What the view draws, not only the faces it holds: drawn as boxes (one per
// UTF-16 unit, in a text face), every emoji beyond the BMP looks the same.
TEST(RichEdit, DrawsEachEmojiAsItsOwnPicture) {
    struct CParent : CDialogBase {
        CParent() : CDialogBase(IDD_CHAT) {}
    } parent;
    ASSERT_TRUE(parent.Create(nullptr));
    ASSERT_TRUE(CRichEditCtrl::InitRichEdit());
    ASSERT_FALSE(EmojiFontFace().empty()) << "no emoji font: the tests' Wine prefix has Symbola";
    const int width = 120, height = 50;
    CRichEditCtrl view;
    ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, RECT{0, 0, width, height},
                            parent.GetSafeHwnd(), IDC_MESSAGE_VIEW));
    const auto drawn = [&](const char* text) {
        view.SetWindowText("");
        view.SetSel(0, 0);
        EXPECT_TRUE(view.ReplaceSelWithRtf(RtfDocument({{text, RGB(0, 0, 0), 400, "宋体"}},
                                                       WideToGb18030(EmojiFontFace()))));
        CMemoryCanvas canvas(width, height, RGB(255, 255, 255));
        view.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels.push_back(canvas.Pixel(x, y));
        }
        return pixels;
    };
    const char* const emoji[] = {"好🐱", "好😀", "好👍🏽", "好☀️"};
    std::set<std::vector<COLORREF>> pictures;
    for (const char* text : emoji) pictures.insert(drawn(text));
    EXPECT_EQ(pictures.size(), std::size(emoji));
    parent.DestroyWindow();
}

}  // namespace
