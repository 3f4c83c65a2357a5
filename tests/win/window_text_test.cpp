// Texts across the window boundary: the program's text (GB18030) goes into
// Unicode windows and comes back byte for byte, and the windows hold the same
// UTF-16 whatever the system's code page (the stage runs these tests under
// code page 936 and under 1252).
#include "ui/dialog.h"
#include "ui/list_view.h"
#include "ui/rich_edit.h"
#include "ui/window_text.h"

#include "res/resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What a window holds, asked for in UTF-16 as another program would.
std::wstring WideWindowText(HWND window) {
    wchar_t buffer[512] = {};
    SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

struct CTemplateDialog : CDialogBase {
    explicit CTemplateDialog(int id) : CDialogBase(id) {}
};

// Texts users write: GBK-only Chinese, emoji (with a variation selector and
// a skin tone), a CJK extension B character, Latin accents, the markers.
struct TextCase {
    const char* name;
    const char* utf8;
    const wchar_t* utf16;
};
const TextCase kTexts[] = {
    {"GBK-only Chinese", u8"与 徐雨萱 微信", L"与 徐雨萱 微信"},
    {"emoji nickname", u8"徐雨萱🐱", L"徐雨萱🐱"},
    {"emoji message", u8"喵～ 🐱😀👍 表情测试 ☀★ é ü ©", L"喵～ 🐱😀👍 表情测试 ☀★ é ü ©"},
    {"variation selector and skin tone", u8"☀️👍🏽", L"☀️👍🏽"},
    {"CJK extension B", u8"𠀀𠂇", L"𠀀𠂇"},
    {"markers beside emoji", u8"😀||||[SELF]😀", L"😀||||[SELF]😀"},
};

}  // namespace

// The stage says which code page it runs these tests under; a run that is not
// under it would prove nothing.
TEST(WindowText, RunsUnderTheCodePageTheStageAsksFor) {
    const char* expected = std::getenv("VESK_EXPECTED_ACP");
    if (expected == nullptr) {
        GTEST_SKIP() << "VESK_EXPECTED_ACP not set";
    }
    EXPECT_EQ(GetACP(), UINT(std::atoi(expected)));
}

// The template texts are the resources' own UTF-16, whatever the code page.
TEST(WindowText, TemplateTextsAsTheResourcesHoldThem) {
    CTemplateDialog login(IDD_LOGIN);
    ASSERT_TRUE(login.Create(nullptr));
    EXPECT_TRUE(IsWindowUnicode(login.GetSafeHwnd()));
    EXPECT_EQ(WideWindowText(login.GetSafeHwnd()), L"扫描二维码");
    EXPECT_EQ(WideWindowText(login.GetDlgItem(IDC_LOGIN_STATUS)), L"请用手机端微信扫描该二维码");
    EXPECT_EQ(WideWindowText(login.GetDlgItem(IDC_ABOUT)), L"关于");
    EXPECT_EQ(login.GetWindowText(), "扫描二维码");  // and in the program's text
    EXPECT_EQ(FindWindowW(nullptr, L"扫描二维码"), login.GetSafeHwnd());
    login.DestroyWindow();
}

// Titles, the input box, list rows and the message view take every text and
// give it back unchanged, as UTF-16 to others and as GB18030 to the program.
TEST(WindowText, EveryTextSurvivesEveryKindOfWindow) {
    CTemplateDialog chat(IDD_CHAT);
    ASSERT_TRUE(chat.Create(nullptr));
    HWND input = chat.GetDlgItem(IDC_CHAT_INPUT);
    CRichEditCtrl view;
    ASSERT_TRUE(view.Create(WS_CHILD | ES_MULTILINE, RECT{0, 0, 200, 100}, chat.GetSafeHwnd(), IDC_MESSAGE_VIEW));
    CListViewCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, RECT{0, 0, 200, 100}, chat.GetSafeHwnd(), IDC_CONTACT_LIST));
    list.InsertColumn(0, "", 100);
    ASSERT_EQ(list.InsertItem(0, ""), 0);
    for (HWND window : {chat.GetSafeHwnd(), input, view.GetSafeHwnd(), list.GetSafeHwnd()}) {
        EXPECT_TRUE(IsWindowUnicode(window));
    }

    for (const TextCase& c : kTexts) {
        const std::string text = Utf8ToGb18030(c.utf8);
        chat.SetWindowText(text);
        EXPECT_EQ(WideWindowText(chat.GetSafeHwnd()), c.utf16) << c.name;
        EXPECT_EQ(chat.GetWindowText(), text) << c.name;
        EXPECT_EQ(FindWindowW(nullptr, c.utf16), chat.GetSafeHwnd()) << c.name;

        // Typed or pasted text arrives as UTF-16.
        SendMessageW(input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.utf16));
        EXPECT_EQ(WindowText(input), text) << c.name;

        view.SetWindowText("");
        view.SetSel(0, -1);
        view.ReplaceSel(text, false);
        EXPECT_EQ(WideWindowText(view.GetSafeHwnd()), c.utf16) << c.name;
        EXPECT_EQ(view.TextLength(), long(std::wcslen(c.utf16))) << c.name;

        ASSERT_TRUE(list.SetItemText(0, 0, text));
        wchar_t row[256] = {};
        LVITEMW item{};
        item.pszText = row;
        item.cchTextMax = 256;
        SendMessageW(list.GetSafeHwnd(), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(row, c.utf16) << c.name;
        EXPECT_EQ(list.GetItemText(0, 0), text) << c.name;
    }
    chat.DestroyWindow();
}

// A fixed UTF-16 field (the tray's tip) is cut before a character that does
// not fit whole: never half of a surrogate pair.
TEST(WindowText, FixedFieldsAreCutBetweenCharacters) {
    struct Case {
        const char* name;
        const char* utf8;
        std::size_t capacity;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"fits", u8"青岚🐱", 8, L"青岚🐱"},
        {"cut after a whole emoji", u8"青岚🐱😀", 5, L"青岚🐱"},
        {"cut where an emoji would be split", u8"青岚🐱", 4, L"青岚"},
        {"room for the end only", u8"青岚", 1, L""},
    };
    for (const Case& c : cases) {
        wchar_t field[8];
        std::wmemset(field, L'x', 8);
        CopyToWideField(field, c.capacity, Utf8ToGb18030(c.utf8));
        EXPECT_STREQ(field, c.expected) << c.name;
    }
}
