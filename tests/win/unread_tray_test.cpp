// The notification-area icon while messages are unread, through the seam
// over Shell_NotifyIconW: what the shell is told (icon, tip, balloons) as
// messages arrive and are read, played on a small model of the shell.
#include "app/unread_tray.h"
#include "app/window_messages.h"
#include "res/resource.h"
#include "ui/dialog.h"

#include "test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The first call measures with length -1, so n counts the terminating zero: "Mia" gives 4 and a
// string of 3. The second call writes all 4, its zero falling on the string's own terminator. A
// failed conversion (n = 0) gives an empty string.
std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The shell as the icon's owner sees it: one icon per (window, id).
struct ShellModel {
    struct Balloon {
        std::string title, text;  // UTF-8
        DWORD flags;
        HICON picture;
    };
    std::vector<DWORD> calls;
    bool refuse = false;  // a shell that takes no icon (not running, or failing)
    bool present = false;
    NOTIFYICONDATAW added{};
    HICON icon = nullptr;
    std::string tip;  // UTF-8
    std::size_t tipUnits = 0;
    std::vector<HICON> iconChanges;
    std::vector<Balloon> balloons;

    BOOL Apply(DWORD message, const NOTIFYICONDATAW& data) {
        calls.push_back(message);
        if (message == NIM_ADD) {
            if (present || refuse) {
                return FALSE;
            }
            present = true;
            added = data;
        } else if (!present) {
            return FALSE;
        } else if (message == NIM_DELETE) {
            present = false;
            return TRUE;
        }
        if (data.uFlags & NIF_ICON) {
            icon = data.hIcon;
            iconChanges.push_back(data.hIcon);
        }
        if (data.uFlags & NIF_TIP) {
            tip = Utf8(data.szTip);
            tipUnits = std::wstring(data.szTip).size();
        }
        if (data.uFlags & NIF_INFO) {
            balloons.push_back({Utf8(data.szInfoTitle), Utf8(data.szInfo), data.dwInfoFlags, data.hBalloonIcon});
        }
        return TRUE;
    }
};
// The replaced function is a plain pointer with no room for a context, so it finds the current
// test's model here.
ShellModel* g_shell = nullptr;
BOOL WINAPI ModelNotify(DWORD message, PNOTIFYICONDATAW data) { return g_shell->Apply(message, *data); }

// Chinese texts of the source, as UTF-8 to compare with what the shell got.
std::string U8(const char* text) { return text; }

class UnreadTrayTest : public ::testing::Test {
protected:
    struct COwner : CDialogBase {
        COwner() : CDialogBase(IDD_LOGIN) {}
    };

    void SetUp() override {
        // The model must be in place before ModelNotify is, since that function uses the pointer
        // unchecked.
        g_shell = &m_shell;
        m_before = ReplaceShellNotify(&ModelNotify);
        ASSERT_TRUE(m_owner.Create(nullptr));
        ASSERT_TRUE(m_tray.Create(m_owner.GetSafeHwnd()));
        m_unread.SetListener([this](const std::string& user, UnreadMessages::Change change) {
            m_tray.OnUnreadChange(user, change);
        });
        // LoadIcon hands out one shared handle per resource, so the tests can tell icons apart by
        // comparing handles.
        m_appIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
        m_dotIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP_UNREAD));
    }
    void TearDown() override {
        // Removing the icon may still call the shell, so it comes while the window and the model
        // exist; the pointer is cleared last, once ModelNotify is no longer installed.
        m_tray.Remove();
        m_owner.DestroyWindow();
        ReplaceShellNotify(m_before);
        g_shell = nullptr;
    }

    void Arrive(const std::string& user, const std::string& name, const std::string& text, bool inFront = false) {
        m_unread.Arrive(user, name, text, std::int64_t(GetTickCount64()), inFront);
    }
    // The shell starts anew: it holds no icon, and tells every window so.
    void RestartShell() {
        m_shell.present = false;
        m_shell.calls.clear();
        m_tray.OnShellRestarted();
    }
    // Handles messages for the given time.
    static void Pump(int ms) {
        const ULONGLONG end = GetTickCount64() + ULONGLONG(ms);
        PumpUntil([&] { return GetTickCount64() >= end; }, ms + 1000);
    }

    ShellModel m_shell;
    ShellNotifyFunction m_before = nullptr;
    COwner m_owner;
    UnreadMessages m_unread;
    // Built from m_unread, so it must stay declared after it.
    CUnreadTray m_tray{m_unread, kTrayIconId, WM_TRAY_ICON};
    HICON m_appIcon = nullptr, m_dotIcon = nullptr;
};

TEST_F(UnreadTrayTest, PutAwayTheIconIsThePlainOneAndIsAddedOnce) {
    m_tray.Add();
    ASSERT_TRUE(m_shell.present);
    const NOTIFYICONDATAW& added = m_shell.added;
    EXPECT_EQ(added.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(added.hWnd, m_owner.GetSafeHwnd());
    // The id and the callback message are written as numbers, so a changed constant fails here.
    EXPECT_EQ(added.uID, 100u);
    EXPECT_EQ(added.uFlags, UINT(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(added.uCallbackMessage, UINT(WM_USER + 105));
    EXPECT_EQ(m_shell.icon, m_appIcon);
    EXPECT_EQ(m_shell.tip, U8(u8"青岚"));
    m_tray.Add();  // put away again: still the one icon, no second add
    // Longer than one 500 ms blink, so an icon blinking with nothing unread would add a call.
    Pump(600);
    EXPECT_EQ(m_shell.calls, std::vector<DWORD>{NIM_ADD});
    m_tray.Remove();
    EXPECT_FALSE(m_shell.present);
}

TEST_F(UnreadTrayTest, UnreadMessagesBringTheIconBlinkAndNameTheContactsInTheTip) {
    Arrive("@boss", "老板超", "看见了", /*inFront=*/true);
    EXPECT_TRUE(m_shell.calls.empty()) << "a message seen at once changes nothing";

    Arrive("@boss", "老板超", "今晚开会");
    ASSERT_TRUE(m_shell.present) << "a message nobody has seen brings the icon";
    EXPECT_EQ(m_shell.tip, U8(u8"青岚 - 1 条未读消息：老板超"));
    EXPECT_EQ(m_shell.icon, m_dotIcon);
    Arrive("@mia", "Mia", "hi");
    Arrive("@boss", "老板超", "快来");
    // Messages are counted but contacts are named once: 2 and 1 make 3, with two names.
    EXPECT_EQ(m_shell.tip, U8(u8"青岚 - 3 条未读消息：老板超、Mia"));

    // Every 500 ms the other icon, the two in turn.
    m_shell.iconChanges.clear();
    // Room for the changes at about 500 and 1000 ms. The dot icon was showing at the start, so
    // even entries are the plain one.
    Pump(1300);
    ASSERT_GE(m_shell.iconChanges.size(), 2u);
    for (std::size_t i = 0; i < m_shell.iconChanges.size(); ++i) {
        EXPECT_EQ(m_shell.iconChanges[i], i % 2 == 0 ? m_appIcon : m_dotIcon) << i;
    }

    m_unread.Read("@boss");
    // Reading takes away both of that contact's messages, 3 - 2 = 1.
    EXPECT_EQ(m_shell.tip, U8(u8"青岚 - 1 条未读消息：Mia"));
    m_unread.Read("@mia");
    EXPECT_EQ(m_shell.tip, U8(u8"青岚"));
    EXPECT_EQ(m_shell.icon, m_appIcon);
    const std::size_t changes = m_shell.iconChanges.size();
    Pump(700);
    EXPECT_EQ(m_shell.iconChanges.size(), changes) << "the blinking stops";
    EXPECT_TRUE(m_shell.present) << "the icon stays";
}

TEST_F(UnreadTrayTest, TipTooLongForTheShellLosesWholeCharactersAtItsEnd) {
    const std::string longName(200, 'x');
    Arrive("@long", "名" + longName, "t");
    // The beginning checked below is 14 units, which leaves 113 for the rest of the name. Every
    // character here is one unit, so the cut fills the field exactly.
    EXPECT_EQ(m_shell.tipUnits, 127u);  // the field's 128 with the terminating zero
    EXPECT_EQ(m_shell.tip.substr(0, U8(u8"青岚 - 1 条未读消息：名").size()), U8(u8"青岚 - 1 条未读消息：名"));
}

TEST_F(UnreadTrayTest, MessagesWithin2SecondsMakeOneBalloonAndReadOnesNone) {
    Arrive("@boss", "老板超", "一");
    Arrive("@mia", "Mia", "hi");
    Arrive("@boss", "老板超", "三");
    Pump(1500);
    EXPECT_TRUE(m_shell.balloons.empty()) << "due 2 s after the first message";
    ASSERT_TRUE(PumpUntil([&] { return !m_shell.balloons.empty(); }, 2000));
    // A reference into the vector: use it before another balloon can be added.
    const ShellModel::Balloon& balloon = m_shell.balloons[0];
    EXPECT_EQ(balloon.title, U8(u8"老板超 等 2 人发来 3 条消息"));
    // The text is the latest message, not the one that started the 2 seconds.
    EXPECT_EQ(balloon.text, U8(u8"老板超：三"));
    EXPECT_EQ(balloon.flags, DWORD(NIIF_USER | NIIF_LARGE_ICON));
    EXPECT_EQ(balloon.picture, m_appIcon);

    // A message read before its balloon is due needs none.
    Arrive("@mia", "Mia", "再见");
    m_unread.Read("@mia");
    // Past the 2 s delay. The other contact's messages are still unread, so this also shows that
    // they are not announced twice.
    Pump(2300);
    EXPECT_EQ(m_shell.balloons.size(), 1u);
}

// The main window hides itself only once the icon is there: a refused icon
// says so, and the next put-away tries again.
TEST_F(UnreadTrayTest, AnIconTheShellRefusedIsNotThereAndIsTriedAgain) {
    m_shell.refuse = true;
    EXPECT_FALSE(m_tray.Add());
    EXPECT_FALSE(m_tray.IsAdded());
    Arrive("@boss", "老板超", "今晚开会");  // a message tries again, the shell still refuses
    EXPECT_FALSE(m_tray.IsAdded());
    m_shell.refuse = false;
    EXPECT_TRUE(m_tray.Add());
    EXPECT_TRUE(m_shell.present);
    EXPECT_EQ(m_shell.tip, U8(u8"青岚 - 1 条未读消息：老板超"));
    EXPECT_EQ(m_shell.icon, m_dotIcon);
}

TEST_F(UnreadTrayTest, ARestartedShellGetsTheIconAgainAsTheUnreadMessagesAreNow) {
    RestartShell();
    EXPECT_TRUE(m_shell.calls.empty()) << "no icon was there: none is brought";

    m_tray.Add();
    Arrive("@mia", "Mia", "hi");
    RestartShell();
    ASSERT_TRUE(m_shell.present);
    EXPECT_EQ(m_shell.calls.front(), DWORD(NIM_ADD));
    EXPECT_EQ(m_shell.added.hWnd, m_owner.GetSafeHwnd());
    EXPECT_EQ(m_shell.added.uID, 100u);
    EXPECT_EQ(m_shell.tip, U8(u8"青岚 - 1 条未读消息：Mia"));
    EXPECT_EQ(m_shell.icon, m_dotIcon);
    m_shell.iconChanges.clear();
    Pump(1300);
    EXPECT_GE(m_shell.iconChanges.size(), 2u) << "it blinks again";

    // A restart while the shell refuses leaves it out; the next put-away brings it.
    m_shell.refuse = true;
    RestartShell();
    EXPECT_FALSE(m_tray.IsAdded());
    m_shell.refuse = false;
    EXPECT_TRUE(m_tray.Add());

    // Taken away for good with its window: no restart brings it back.
    m_tray.Remove();
    RestartShell();
    EXPECT_FALSE(m_shell.present);
}

}  // namespace
