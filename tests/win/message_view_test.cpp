// The message view's context menu: its three commands in order, shown on the
// right button's release; copy, select all, and clear, which deletes only
// this contact's history file.
#include "app/window_messages.h"
#include "chat/chat_dlg.h"
#include "history/chat_history.h"
#include "chat/rich_edit_ctrl2.h"
#include "files/message_box.h"
#include "res/resource.h"

#include "chat_test_support.h"
#include "test_windows.h"

#include <gtest/gtest.h>

namespace {

class MessageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("contact.dat", "{\n" + ContactGroup("2183", "@peer", "小红", "红姐") + "}\n");
        AppendChatHistory("2183", false, "红姐（2016-3-9 8:6:0）", "你好");
        AppendChatHistory("2184", false, "阿强（2016-3-9 8:6:0）", "在吗");
        m_chat = new CChatDlg;
        m_chat->m_pSession = &m_fake.session;
        m_chat->m_contactKey = "2183";
        m_chat->m_displayName = "红姐";
        ASSERT_TRUE(m_chat->Create(GetDesktopWindow()));  // hidden: see the chat window tests
        m_hwnd = m_chat->GetSafeHwnd();
    }
    void TearDown() override {
        if (IsWindow(m_hwnd)) {
            ::DestroyWindow(m_hwnd);
        }
    }
    static std::string Clipboard() {
        std::string text;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(CF_TEXT)) {
                text = static_cast<const char*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        return text;
    }

    CTempProgramFolder m_folder;
    CFakeSession m_fake;
    CChatDlg* m_chat = nullptr;
    HWND m_hwnd = nullptr;
};

TEST_F(MessageViewTest, MenuOffersCopySelectAllAndClearAllEnabled) {
    HMENU menu = CRichEditCtrl2::CreateContextMenu();
    struct Item {
        UINT id;
        const char* text;
    };
    const Item expected[] = {{100, "复制(&C)"}, {101, "全选(&A)"}, {0, nullptr}, {102, "清空(&E)"}};
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        MENUITEMINFOA info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        if (expected[i].text == nullptr) {
            EXPECT_TRUE(info.fType & MFT_SEPARATOR);
            continue;
        }
        char text[64] = {};
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, expected[i].text);
        EXPECT_EQ(info.wID, expected[i].id);
        EXPECT_EQ(info.fState & (MFS_GRAYED | MFS_CHECKED), 0u);
    }
    DestroyMenu(menu);
}

TEST_F(MessageViewTest, CopyAndSelectAllPutTheTextOnTheClipboard) {
    CRichEditCtrl2& view = m_chat->m_view;
    const std::string all = view.GetWindowText();
    ASSERT_EQ(all, "红姐（2016-3-9 8:6:0）\r\n  你好\r\n");
    view.SetSel(0, 2);
    view.RunMenuCommand(CRichEditCtrl2::kCopy);
    EXPECT_EQ(Clipboard(), "红姐");
    view.RunMenuCommand(CRichEditCtrl2::kSelectAll);
    view.RunMenuCommand(CRichEditCtrl2::kCopy);
    EXPECT_EQ(Clipboard(), all);
    view.RunMenuCommand(0);  // a dismissed menu changes nothing
    EXPECT_EQ(view.GetWindowText(), all);
}

// Clearing asks first, in a box owned by the chat window; only Yes empties the
// view and deletes this contact's file, and no other.
TEST_F(MessageViewTest, ClearAsksThenEmptiesTheViewAndDeletesOnlyThisContactsFile) {
    const std::string shown = m_chat->m_view.GetWindowText();
    struct Case {
        UINT answer;
        bool cleared;
    };
    for (const Case& c : {Case{IDNO, false}, Case{IDYES, true}, Case{IDYES, true}}) {
        SCOPED_TRACE(c.answer);
        CMessageBoxAnswerer answerer(m_hwnd, c.answer);
        m_chat->m_view.RunMenuCommand(CRichEditCtrl2::kClear);
        ASSERT_TRUE(answerer.Answered());
        EXPECT_EQ(answerer.Text(), "清空与 红姐 的聊天记录？");
        EXPECT_EQ(m_chat->m_view.GetWindowText(), c.cleared ? "" : shown);
        EXPECT_EQ(m_folder.Exists("chat\\2183.rec"), !c.cleared);  // the second Yes finds no file: still fine
        EXPECT_TRUE(m_folder.Exists("chat\\2184.rec"));
    }
    // The view was made anew, in the same place and with the same id; the old one goes.
    EXPECT_EQ(GetDlgItem(m_hwnd, IDC_MESSAGE_VIEW), m_chat->m_view.GetSafeHwnd());
    EXPECT_TRUE(PumpUntil([&] { return ChildWindowsOfClass(m_hwnd, CRichEditCtrl2::ControlClass()) == 1; }));
    EXPECT_NE(GetWindowLongPtrW(m_chat->m_view.GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE, 0);
}

// Cleared while the session has ended: the grey line stays the view's only
// text until the window is bound to a new session.
TEST_F(MessageViewTest, ClearWhileLoggedOutKeepsOnlyTheGreyLine) {
    m_chat->SendMessage(WM_CHAT_LOGGED_OUT);
    {
        CMessageBoxAnswerer answerer(m_hwnd, IDYES);
        m_chat->m_view.RunMenuCommand(CRichEditCtrl2::kClear);
        ASSERT_TRUE(answerer.Answered());
    }
    EXPECT_EQ(m_chat->m_view.GetWindowText(), "未登录，请扫码登录。\r\n");
    m_chat->SendMessage(WM_CHAT_REBIND, 0, reinterpret_cast<LPARAM>(new CChatBinding{"红姐", "@peer"}));
    EXPECT_EQ(m_chat->m_view.GetWindowText(), "");
}

// The menu opens where the mouse is when the right button comes up; the
// choice made in it is carried out.
TEST_F(MessageViewTest, RightButtonReleaseShowsTheMenuAndRunsTheChoice) {
    static HMENU shown;
    static int itemsShown;
    shown = nullptr;
    itemsShown = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND popup = FindWindowA("#32768", nullptr);
        if (popup == nullptr || !IsWindowVisible(popup)) {
            return;
        }
        shown = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
        itemsShown = GetMenuItemCount(shown);
        PostMessageA(popup, WM_KEYDOWN, 'A', 0);  // the mnemonic of "全选(&A)"
    });
    m_chat->m_view.SetSel(0, 0);
    m_chat->m_view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    KillTimer(nullptr, timer);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(itemsShown, 4);
    CHARRANGE selection{};
    m_chat->m_view.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    EXPECT_EQ(selection.cpMin, 0);
    EXPECT_GT(selection.cpMax, 10);
}

}  // namespace
