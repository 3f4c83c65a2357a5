// The chat window in-process: the append routine's formats, the title and
// the history shown on opening in its four styles, the registry of open chat
// windows, sends (empty, accepted, refused), incoming messages, the scroll
// rule, a history that cannot be written, and many windows opened and closed.
#include "app/dialog_keys.h"
#include "app/message_delivery.h"
#include "app/window_messages.h"
#include "chat/chat_dlg.h"
#include "history/chat_history.h"
#include "chat/chat_send.h"
#include "chat/chat_windows.h"
#include "contacts/wx_list_ctrl.h"
#include "files/message_box.h"
#include "ui/emoji_font.h"
#include "ui/main_window.h"
#include "ui/taskbar_flash.h"
#include "unread/unread_messages.h"
#include "ui/worker_thread.h"

#include "chat_test_support.h"
#include "res/resource.h"
#include "test_windows.h"
#include "tests/unit/sync_answers.h"
#include "tests/support/gdi_object_count.h"
#include "tests/support/handle_count.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const COLORREF kBlue = RGB(0, 0, 255), kDarkGrey = RGB(80, 80, 80), kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0);

// Counts the window objects that are still alive.
class CCountedChatDlg : public CChatDlg {
public:
    static int alive;
    CCountedChatDlg() { ++alive; }
    ~CCountedChatDlg() override { --alive; }
};
int CCountedChatDlg::alive = 0;

class ChatDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("contact.dat", "{\n\"MemberList\": [\n" + ContactGroup("2183", "@peer", "小红", "红姐") +
                                          ContactGroup("2184", "@other", "阿强", "") + "]\n}\n");
        m_fake.session.nickName = "我自己";
        m_fake.session.sid = "sid1";
        m_fake.session.uin = "77";
        m_fake.session.userName = "@me";
        m_fake.session.passTicket = "pt1";
        m_fake.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
        SetMessageBoxHandler([this](const std::string& text, const std::string&, unsigned) { m_boxes.push_back(text); });
    }
    void TearDown() override {
        m_workers.StopAll(2000);
        for (HWND window : m_opened) {
            if (IsWindow(window)) {
                ::DestroyWindow(window);
            }
        }
        SetMessageBoxHandler(nullptr);
    }

    // Opens a chat window the way the main window does, but hidden unless
    // asked: under Wine without a window manager every shown top-level
    // window costs seconds when it goes.
    CChatDlg* Open(const std::string& key, const std::string& userName = "@row-user", bool show = false,
                   const std::string& displayName = "红姐") {
        auto* chat = new CCountedChatDlg;
        chat->m_pSession = &m_fake.session;
        chat->m_pWorkers = &m_workers;
        chat->m_contactKey = key;
        chat->m_displayName = displayName;
        chat->m_userName = userName;
        chat->m_pUnread = m_pUnread;
        chat->m_openInBackground = m_inBackground;
        EXPECT_TRUE(chat->Create(GetDesktopWindow()));
        if (show) {
            chat->ShowWindow(SW_SHOW);
        }
        m_opened.push_back(chat->GetSafeHwnd());
        return chat;
    }
    // The send runs on a worker; its outcome comes back while the test pumps.
    static void PressSend(CChatDlg* chat) {
        chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(chat->GetDlgItem(IDOK)));
        // The input box is disabled only while a send is on its way.
        EXPECT_TRUE(PumpUntil([chat] { return IsWindowEnabled(chat->GetDlgItem(IDC_CHAT_INPUT)) != FALSE; }));
    }
    // As the user types or pastes: UTF-16 into the input box.
    static void SetInput(CChatDlg* chat, const std::string& text) {
        SetDlgItemTextOf(chat->GetSafeHwnd(), IDC_CHAT_INPUT, text);
    }
    static std::string Input(CChatDlg* chat) { return WindowText(chat->GetDlgItem(IDC_CHAT_INPUT)); }
    static void Receive(CChatDlg* chat, const std::string& name, const std::string& text) {
        chat->SendMessage(WM_CHAT_INCOMING, 0, reinterpret_cast<LPARAM>(new CIncomingMsg{name, "@peer", text}));
    }
    // The format of the first character of the first place that holds `needle`.
    static CHARFORMATW FormatOf(CChatDlg* chat, const std::string& needle) {
        const std::wstring wide = Gb18030ToWide(needle);
        FINDTEXTW find{{0, -1}, wide.c_str()};
        const LRESULT at = chat->m_view.SendMessage(EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&find));
        EXPECT_GE(at, 0) << needle;
        chat->m_view.SetSel(long(at), long(at) + 1);
        CHARFORMATW format{};
        format.cbSize = sizeof(format);
        chat->m_view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return format;
    }
    static void ExpectFormat(const CHARFORMATW& format, COLORREF colour, LONG height) {
        EXPECT_EQ(format.crTextColor, colour);
        EXPECT_EQ(format.yHeight, height);
        EXPECT_STREQ(format.szFaceName, L"宋体");
        EXPECT_EQ(format.dwEffects & (CFE_AUTOCOLOR | CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), 0u);
    }

    CTempProgramFolder m_folder;
    CFakeSession m_fake;
    CWorkerGroup m_workers;  // the sends
    UnreadMessages* m_pUnread = nullptr;  // what Open gives the window
    bool m_inBackground = false;
    std::vector<std::string> m_boxes;
    std::vector<HWND> m_opened;
};

TEST_F(ChatDlgTest, AppendRoutineSetsColourHeightAndFace) {
    CChatDlg* chat = Open("2184");
    chat->AppendRuns({{"abc\r\n", RGB(1, 2, 3), 260, "宋体"}});
    chat->AppendRuns({{"中文", RGB(200, 100, 50), 180, "宋体"}});
    EXPECT_EQ(chat->m_view.GetWindowText(), "abc\r\n中文");
    ExpectFormat(FormatOf(chat, "b"), RGB(1, 2, 3), 260);
    ExpectFormat(FormatOf(chat, "文"), RGB(200, 100, 50), 180);
}

TEST_F(ChatDlgTest, OpeningShowsTheRowsTitleAndHistoryInTheFourStyles) {
    AppendChatHistory("2183", true, "我自己（2016-3-9 8:5:7）", "早\r\n上好");
    AppendChatHistory("2183", false, "红姐（2016-3-9 8:6:0）", "你好");
    CChatDlg* chat = Open("2183", "@peer", false, "红姐");
    EXPECT_EQ(chat->GetWindowText(), "与 红姐 微信");
    // A second row with the same Uin: its own name, not the directory's entry for the Uin.
    EXPECT_EQ(Open("2183", "@second", false, "小绿")->GetWindowText(), "与 小绿 微信");
    EXPECT_EQ(chat->m_view.GetWindowText(),
              "我自己（2016-3-9 8:5:7）\r\n  早\r\n上好\r\n红姐（2016-3-9 8:6:0）\r\n  你好\r\n");
    ExpectFormat(FormatOf(chat, "我自己"), kBlue, 200);
    ExpectFormat(FormatOf(chat, "早"), kDarkGrey, 220);
    ExpectFormat(FormatOf(chat, "上好"), kDarkGrey, 220);
    ExpectFormat(FormatOf(chat, "红姐"), kRed, 200);
    ExpectFormat(FormatOf(chat, "你好"), kBlack, 220);
    EXPECT_TRUE(m_boxes.empty());
}

// Rows may share a Uin: each window is known by its row's user name, for as
// long as its window exists, and never by its title.
TEST_F(ChatDlgTest, OpenWindowsAreFoundByTheirUserNameUntilTheyClose) {
    CChatDlg* first = Open("2183", "@peer", false, "红姐");
    CChatDlg* second = Open("2183", "@second", false, "小绿");
    EXPECT_EQ(FindChatWindow("@peer"), first->GetSafeHwnd());
    EXPECT_EQ(FindChatWindow("@second"), second->GetSafeHwnd());
    EXPECT_EQ(FindChatWindow("@Peer"), nullptr);
    EXPECT_FALSE(RegisterChatWindow("@peer", GetDesktopWindow()));  // one window per contact
    EXPECT_EQ(FindChatWindow("@peer"), first->GetSafeHwnd());

    HWND firstWindow = first->GetSafeHwnd();
    first->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(firstWindow));
    EXPECT_EQ(FindChatWindow("@peer"), nullptr);
    const std::vector<OpenChatWindow> open = OpenChatWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].userName, "@second");
    EXPECT_EQ(open[0].window, second->GetSafeHwnd());
}

TEST_F(ChatDlgTest, EmptyInputSendsNothingAndLooksNothingUp) {
    CChatDlg* chat = Open("2183");
    DeleteFileA(m_folder.File("contact.dat").c_str());  // the window never needs it
    PressSend(chat);
    EXPECT_EQ(m_fake.transport->Sends(), 0);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(chat->m_view.GetWindowText(), "");
}

TEST_F(ChatDlgTest, AcceptedSendIsShownClearedAndStoredAndGoesToTheRowsUser) {
    CChatDlg* chat = Open("2183", "@row-user");
    SetInput(chat, "  第一行\r\n\"引号\"\\");
    PressSend(chat);
    ASSERT_EQ(m_fake.transport->Sends(), 1);
    EXPECT_NE(m_fake.transport->SendBody(0).find("\"ToUserName\":\"@row-user\""), std::string::npos)
        << m_fake.transport->SendBody(0);
    EXPECT_EQ(Input(chat), "");
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_EQ(shown.rfind("我自己（", 0), 0u) << shown;
    EXPECT_NE(shown.find("）\r\n    第一行\r\n\"引号\"\\\r\n"), std::string::npos) << shown;
    ExpectFormat(FormatOf(chat, "我自己"), kBlue, 200);
    ExpectFormat(FormatOf(chat, "第一行"), kDarkGrey, 220);

    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].own);
    EXPECT_EQ(stored[0].text, "  第一行\r\n\"引号\"\\");
    EXPECT_EQ(m_folder.Read("chat\\2183.rec").rfind("[SELF]我自己（", 0), 0u);
}

// Emoji, skin tones, variation selectors, a rare character and accents typed
// in the input box reach the service as the same characters in UTF-8, show in
// the view and are stored in GB18030.
TEST_F(ChatDlgTest, EveryTypedCharacterIsSentShownAndStored) {
    CChatDlg* chat = Open("2183", "@row-user");
    const wchar_t typed[] = L"回复 👍🏽☀️ 𠀀 é ü";
    SetDlgItemTextW(chat->GetSafeHwnd(), IDC_CHAT_INPUT, typed);
    PressSend(chat);
    ASSERT_EQ(m_fake.transport->Sends(), 1);
    EXPECT_NE(m_fake.transport->SendBody(0).find(u8"\"Content\":\"回复 👍🏽☀️ 𠀀 é ü\""), std::string::npos)
        << m_fake.transport->SendBody(0);
    wchar_t shown[512] = {};
    SendMessageW(chat->m_view.GetSafeHwnd(), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(shown));
    EXPECT_NE(std::wstring(shown).find(std::wstring(L"\r\n  ") + typed + L"\r\n"), std::wstring::npos);
    EXPECT_NE(m_folder.Read("chat\\2183.rec").find("\r\n\xBB\xD8\xB8\xB4 \x94\x39\xD1\x31\x94\x39\xC9\x31"
                                                   "\x81\x37\xA2\x37\x84\x31\x82\x35 \x95\x32\x82\x36 \xA8\xA6 \xA8\xB9\r\n"),
              std::string::npos);
}

// The sync that follows a send moves the keys past what it brings: those
// messages reach their chat window as the sync check's would.
TEST_F(ChatDlgTest, MessagesThatTheSendsSyncBringsAreDelivered) {
    struct CMainStandIn : CDialogBase {
        CMainStandIn() : CDialogBase(IDD_LOGIN) {}
        CWXListCtrl list;
    } main;
    ASSERT_TRUE(main.Create(nullptr));
    RECT rect{0, 0, 200, 200};
    ASSERT_TRUE(main.list.CreateContactList(rect, main.GetSafeHwnd(), IDC_CONTACT_LIST));
    main.list.FillRows({{"小红||||红姐", "2183", "@peer", ""}});
    SetAppMainWindow(&main);

    CChatDlg* chat = Open("2183", "@peer");
    m_fake.transport->nextSyncMessages = u8"{\n\"FromUserName\": \"@peer\",\n\"MsgType\": 1,\n\"Content\": \"刚好\",\n}\n";  // the service speaks UTF-8
    SetInput(chat, "你在吗");
    PressSend(chat);
    SetAppMainWindow(nullptr);

    // What the sync brings is delivered as it comes, in the sync's order with
    // every other cycle's messages; the sent one is recorded with the outcome.
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].own);
    EXPECT_EQ(stored[0].text, "刚好");
    EXPECT_EQ(stored[0].header.rfind("红姐（", 0), 0u);
    EXPECT_TRUE(stored[1].own);
    EXPECT_EQ(stored[1].text, "你在吗");
    main.DestroyWindow();
}

// Blanks and line breaks at the end are not sent; leading and inner ones are,
// and a text of nothing else sends nothing.
TEST_F(ChatDlgTest, TrailingBlanksOfATypedTextAreNotSent) {
    CChatDlg* chat = Open("2183", "@peer");
    SetInput(chat, " \r\n\t\xA1\xA1\r\n");
    PressSend(chat);
    EXPECT_EQ(m_fake.transport->Sends(), 0);
    EXPECT_EQ(chat->m_view.GetWindowText(), "");
    SetInput(chat, "  你好\t世界\r\n \xA1\xA1\r\n");
    PressSend(chat);
    ASSERT_EQ(m_fake.transport->Sends(), 1);
    EXPECT_NE(m_fake.transport->SendBody(0).find(u8"\"Content\":\"  你好\\t世界\""), std::string::npos)
        << m_fake.transport->SendBody(0);
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text, "  你好\t世界");
}

TEST_F(ChatDlgTest, RefusedSendShowsTheFailureKeepsTheTextAndStoresNothing) {
    m_fake.transport->acceptSends = false;
    CChatDlg* chat = Open("2183");
    SetInput(chat, "你好");
    {
        CMessageBoxAnswerer answerer(chat->GetSafeHwnd());
        PressSend(chat);
        EXPECT_TRUE(PumpUntil([&] { return answerer.Answered(); }));
        EXPECT_EQ(answerer.Text(), "发送失败");
    }
    EXPECT_EQ(Input(chat), "你好");
    EXPECT_EQ(chat->m_view.GetWindowText(), "");
    EXPECT_FALSE(m_folder.Exists("chat\\2183.rec"));
}

// The outcome of a send can come while the window's thread waits for a
// window of another thread (a sent message is taken in any such wait; the
// unread balloon waits for the shell, say). A failed send's box must not
// open inside that wait: whatever the thread was doing, such as taking a
// message from the sync check, would wait for the user with it.
TEST_F(ChatDlgTest, AFailedSendsBoxNeverOpensInsideAWaitForAnotherWindow) {
    CChatDlg* chat = Open("2183");
    const HWND window = chat->GetSafeHwnd();
    // A window of another thread that answers only after a while.
    std::atomic<HWND> peer{nullptr};
    std::atomic<bool> peerMayAnswer{false}, peerDone{false};
    std::thread peerThread([&] {
        HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        peer = own;
        while (!peerMayAnswer) {
            Sleep(5);
        }
        Sleep(300);
        MSG msg;
        while (!peerDone) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&msg);
            }
            Sleep(5);
        }
        ::DestroyWindow(own);
    });
    while (peer == nullptr) {
        Sleep(5);
    }
    ChatSend failed;
    failed.chatWindow = window;
    std::thread sendWorker([&] { ::SendMessageW(window, WM_CHAT_SENT, 0, reinterpret_cast<LPARAM>(&failed)); });
    // The user comes to the box only later.
    std::atomic<bool> answered{false};
    std::string text;
    std::thread user([&] {
        Sleep(1500);
        CMessageBoxAnswerer answerer(window);
        while (!answerer.Answered()) {
            Sleep(10);
        }
        text = answerer.Text();
        answered = true;
    });
    Sleep(100);  // the outcome is on its way
    peerMayAnswer = true;
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(peer, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_FALSE(answered) << "the wait for the other window ended only once the user had answered the box";
    EXPECT_TRUE(PumpUntil([&] { return answered.load(); }, 6000));
    peerDone = true;
    user.join();
    sendWorker.join();
    peerThread.join();
    EXPECT_EQ(text, "发送失败");
}

// The session ends: the window sends nothing (also when Enter presses 发送)
// and says so in a grey line that is not stored; bound to the new session's
// row, it takes the row's names, loses the line and sends to the new user name.
TEST_F(ChatDlgTest, WhileLoggedOutNothingIsSentAndANewSessionBindsTheWindowAgain) {
    AppendChatHistory("2183", false, "红姐（2016-3-9 8:6:0）", "你好");
    CChatDlg* chat = Open("2183", "@peer", false, "红姐");
    const std::string shown = chat->m_view.GetWindowText();
    chat->SendMessage(WM_CHAT_LOGGED_OUT);
    chat->SendMessage(WM_CHAT_LOGGED_OUT);  // told twice, one line
    EXPECT_FALSE(IsWindowEnabled(chat->GetDlgItem(IDOK)));
    EXPECT_EQ(chat->m_view.GetWindowText(), shown + "未登录，请扫码登录。\r\n");
    ExpectFormat(FormatOf(chat, "未登录"), RGB(128, 128, 128), 220);
    SetInput(chat, "登出时");
    PressSend(chat);
    EXPECT_EQ(m_fake.transport->Sends(), 0);
    EXPECT_EQ(Input(chat), "登出时");
    EXPECT_EQ(LoadChatHistory("2183").size(), 1u);

    chat->SendMessage(WM_CHAT_REBIND, 0, reinterpret_cast<LPARAM>(new CChatBinding{"红姐姐", "@peer-new"}));
    EXPECT_TRUE(IsWindowEnabled(chat->GetDlgItem(IDOK)));
    EXPECT_EQ(chat->m_view.GetWindowText(), shown);
    EXPECT_EQ(chat->GetWindowText(), "与 红姐姐 微信");
    EXPECT_EQ(FindChatWindow("@peer-new"), chat->GetSafeHwnd());
    EXPECT_EQ(FindChatWindow("@peer"), nullptr);
    PressSend(chat);
    ASSERT_EQ(m_fake.transport->Sends(), 1);
    EXPECT_NE(m_fake.transport->SendBody(0).find("\"ToUserName\":\"@peer-new\""), std::string::npos);
}

// Answers sends only once released, as a slow service would.
class CHeldSendTransport : public CFakeTransport {
public:
    HANDLE released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~CHeldSendTransport() override { CloseHandle(released); }
    bool Post(const std::string& host, const std::string& path, const std::string& headers, const std::string& body,
              std::string& answer) override {
        if (path.find("webwxsendmsg") != std::string::npos) {
            WaitForSingleObject(released, 10000);
        }
        return CFakeTransport::Post(host, path, headers, body, answer);
    }
};

// A session whose sends wait for the release.
struct CHeldSendSession {
    CHeldSendTransport* transport;
    CWebSession session;
    CHeldSendSession() : CHeldSendSession(std::make_unique<CHeldSendTransport>()) {}

private:
    explicit CHeldSendSession(std::unique_ptr<CHeldSendTransport> t) : transport(t.get()), session(std::move(t)) {
        session.nickName = "我自己";
        session.userName = "@me";
        session.BeginLogin(NumberedKeys({"1", "2", "3"}));
    }
};

class ChatSendHeldTest : public ChatDlgTest {
protected:
    // A chat window whose send of `text` has started and is held.
    CChatDlg* StartSend(const std::string& text) {
        CChatDlg* chat = Open("2183", "@peer");
        chat->m_pSession = &m_held.session;
        SetInput(chat, text);
        chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(chat->GetDlgItem(IDOK)));
        return chat;
    }
    CHeldSendSession m_held;
};

TEST_F(ChatSendHeldTest, SendOnItsWayLeavesTheWindowWorkingWithInputAndSendDisabled) {
    CHeldSendTransport* held = m_held.transport;
    CChatDlg* chat = StartSend("慢慢来");

    EXPECT_FALSE(IsWindowEnabled(chat->GetDlgItem(IDOK)));
    EXPECT_FALSE(IsWindowEnabled(chat->GetDlgItem(IDC_CHAT_INPUT)));
    chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(chat->GetDlgItem(IDOK)));  // Enter again
    Receive(chat, "红姐", "在等");  // the window goes on working meanwhile
    EXPECT_NE(chat->m_view.GetWindowText().find("  在等\r\n"), std::string::npos);
    EXPECT_EQ(Input(chat), "慢慢来");

    SetEvent(held->released);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(chat->GetDlgItem(IDC_CHAT_INPUT)) != FALSE; }));
    EXPECT_EQ(held->Sends(), 1) << "a second press while on its way sends nothing";
    EXPECT_EQ(Input(chat), "");
    EXPECT_NE(chat->m_view.GetWindowText().find("  慢慢来\r\n"), std::string::npos);
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].text, "慢慢来");
    chat->DestroyWindow();
}

TEST_F(ChatSendHeldTest, WindowClosedWhileItsSendIsOnItsWayStillGetsTheRecord) {
    StartSend("说完就走")->DestroyWindow();  // no main window here either: the worker stores it itself

    SetEvent(m_held.transport->released);
    EXPECT_TRUE(PumpUntil([&] { return LoadChatHistory("2183").size() == 1; }));
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].own);
    EXPECT_EQ(stored[0].text, "说完就走");
    EXPECT_EQ(stored[0].header.rfind("我自己（", 0), 0u);
}

// The program's end breaks the send off within the one wait; no window is
// told (no failure box holds the end up), and the typed text, whose window
// goes with the program, is kept in the history marked as not sent.
TEST_F(ChatSendHeldTest, TheEndBreaksOffASendOnItsWayWithinTheOneWait) {
    CChatDlg* chat = StartSend("没发完");
    EXPECT_TRUE(PumpUntil([&] { return m_held.transport->Sends() == 0 && !IsWindowEnabled(chat->GetDlgItem(IDOK)); }));
    const DWORD before = GetTickCount();
    EXPECT_TRUE(m_workers.StopAll(1000));
    EXPECT_LT(GetTickCount() - before, 1000u);
    PumpUntil([] { return false; }, 300);  // a box would be posted to the window
    EXPECT_TRUE(m_boxes.empty());
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].own);
    EXPECT_EQ(stored[0].text, "没发完");
    EXPECT_EQ(stored[0].header.rfind("我自己（", 0), 0u) << stored[0].header;
    const std::string mark = "）（未发送）";
    EXPECT_EQ(stored[0].header.substr(stored[0].header.size() - std::min(mark.size(), stored[0].header.size())), mark);
    EXPECT_FALSE(IsWindowEnabled(chat->GetDlgItem(IDC_CHAT_INPUT))) << "no outcome reached the window";
    SetEvent(m_held.transport->released);  // the request's helper, left behind, may end
    chat->DestroyWindow();
}

// Before the own profile has come, and once the session has ended, no login
// is current: there is no sender to send as.
TEST_F(ChatDlgTest, NoSendWhileNoLoginIsCurrent) {
    m_fake.session.EndLogin();
    CChatDlg* chat = Open("2183");
    SetInput(chat, "太早了");
    {
        CMessageBoxAnswerer answerer(chat->GetSafeHwnd());
        PressSend(chat);
        EXPECT_TRUE(PumpUntil([&] { return answerer.Answered(); }));
        EXPECT_EQ(answerer.Text(), "发送失败");
    }
    EXPECT_EQ(m_fake.transport->Sends(), 0);
    EXPECT_EQ(Input(chat), "太早了");
}

TEST_F(ChatDlgTest, IncomingMessageIsShownInRedAndBlackAndStored) {
    CChatDlg* chat = Open("2183");
    Receive(chat, "红姐", "晚上<br/>好");
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_EQ(shown.rfind("红姐（", 0), 0u) << shown;
    EXPECT_NE(shown.find("）\r\n  晚上<br/>好\r\n"), std::string::npos) << shown;  // as received
    ExpectFormat(FormatOf(chat, "红姐"), kRed, 200);
    ExpectFormat(FormatOf(chat, "晚上"), kBlack, 220);
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].own);
}

// A Rich Edit 2.0 control stops taking text at 32,767 characters unless told
// otherwise; Wine does not enforce that, so the limit itself is checked too.
TEST_F(ChatDlgTest, LongHistoryIsShownWholeAndNewMessagesFollowIt) {
    std::string history;
    for (int i = 0; i < 100; ++i) {
        const std::string header = "红姐（2016-3-9 8:6:" + std::to_string(i % 60) + "）";
        const std::string text = "第" + std::to_string(i) + "条" + std::string(10000, 'x');
        history += FormatChatRecord(false, header, text);
    }
    ASSERT_GT(history.size(), 1000000u);
    m_folder.Write("chat\\2183.rec", history);
    CChatDlg* chat = Open("2183");
    EXPECT_GE(chat->m_view.SendMessage(EM_GETLIMITTEXT), 16 * 1024 * 1024);
    Receive(chat, "红姐", "最后一条");
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_GT(shown.size(), history.size());
    EXPECT_NE(shown.find("第0条x"), std::string::npos);
    EXPECT_NE(shown.find("  第99条" + std::string(10000, 'x') + "\r\n"), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 12), "  最后一条\r\n");
}

// A contact whose name begins with the own mark stays the contact, in the
// window and in the history read back: red and black, never the own blue.
TEST_F(ChatDlgTest, AContactNamedLikeTheOwnMarkStaysIncoming) {
    CChatDlg* chat = Open("2183", "@peer", false, "[SELF]红姐");
    Receive(chat, "[SELF]红姐", "你好");
    ::DestroyWindow(chat->GetSafeHwnd());
    chat = Open("2183", "@peer", false, "[SELF]红姐");
    EXPECT_EQ(chat->m_view.GetWindowText().rfind("[SELF]红姐（", 0), 0u);
    ExpectFormat(FormatOf(chat, "[SELF]红姐（"), kRed, 200);
    ExpectFormat(FormatOf(chat, "你好"), kBlack, 220);
    const std::vector<ChatRecord> stored = LoadChatHistory("2183");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].own);
}

// A record of 20,000 lines goes in part by part, the window's loop running
// between the parts: a message that comes meanwhile follows the record, and
// the view ends up holding the record whole in its styles, with its end shown.
TEST_F(ChatDlgTest, ARecordOfManyLinesGoesInPartByPart) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "第" + std::to_string(i) + "行" + (i + 1 < 20000 ? "\r\n" : "");
    }
    AppendChatHistory("2183", true, "我自己（2016-3-9 8:5:7）", "早");
    AppendChatHistory("2183", false, "红姐（2016-3-9 8:6:0）", text);
    CChatDlg* chat = Open("2183", "@peer", true);
    const std::string whole = "我自己（2016-3-9 8:5:7）\r\n  早\r\n红姐（2016-3-9 8:6:0）\r\n  " + text + "\r\n";
    const std::string first = chat->m_view.GetWindowText();
    EXPECT_LT(first.size(), whole.size() / 2) << "the first part alone";
    EXPECT_EQ(whole.rfind(first, 0), 0u);
    Receive(chat, "红姐", "新消息");
    EXPECT_TRUE(PumpUntil([&] { return chat->m_view.GetWindowText().size() >= whole.size(); }, 20000));
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_EQ(shown.rfind(whole, 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 10), "  新消息\r\n");
    ExpectFormat(FormatOf(chat, "早"), kDarkGrey, 220);
    ExpectFormat(FormatOf(chat, "第19999行"), kBlack, 220);
    HWND view = chat->m_view.GetSafeHwnd();
    EXPECT_GT(SendMessageW(view, EM_GETFIRSTVISIBLELINE, 0, 0), SendMessageW(view, EM_GETLINECOUNT, 0, 0) - 50)
        << "the end is shown";
    // Scrolled to the top, nothing older comes: the whole history is in.
    SendMessageW(view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(chat->m_view.GetWindowText(), shown);
}

// A long history is held a page (100 records) at a time: the view opens
// with the last page, put in at once in the four styles; scrolling to the top (the bar,
// the thumb let go, Ctrl+Home) puts the page before it in above, with the
// reader's place and selection kept; records that come while the user is not
// reading drop the oldest pages from the view, never from the file, and they
// page back in; the grey line of an ended session still goes whole.
TEST_F(ChatDlgTest, ALongHistoryIsHeldAPageAtATime) {
    const auto header = [](int i) { return "红姐（2016-3-9 8:" + std::to_string(i / 60) + ":" + std::to_string(i % 60) + "）"; };
    const auto text = [](int i) { return "第" + std::to_string(i) + "条" + (i == 998 ? " 😀" : ""); };
    std::string history;
    for (int i = 0; i < 1000; ++i) {
        history += FormatChatRecord(i % 2 == 0, header(i), text(i));
    }
    m_folder.Write("chat\\2183.rec", history);
    CChatDlg* chat = Open("2183", "@peer", true);
    HWND view = chat->m_view.GetSafeHwnd();
    // The records the view holds, as the first and last record's numbers.
    const auto held = [&](int first, int last) {
        const std::string shown = chat->m_view.GetWindowText();
        std::string expected;
        for (int i = first; i <= last; ++i) {
            expected += header(i) + "\r\n  " + text(i) + "\r\n";
        }
        return shown.find(expected) == 0;
    };
    const auto position = [&](const std::string& needle) {
        const std::wstring wide = Gb18030ToWide(needle);
        FINDTEXTW find{{0, -1}, wide.c_str()};
        return long(SendMessageW(view, EM_FINDTEXTW, FR_DOWN, reinterpret_cast<LPARAM>(&find)));
    };
    const auto topLine = [&] {
        POINTL corner{2, 2};
        return SendMessageW(view, EM_EXLINEFROMCHAR, 0, SendMessageW(view, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&corner)));
    };
    const auto lineOf = [&](const std::string& needle) { return SendMessageW(view, EM_EXLINEFROMCHAR, 0, position(needle)); };

    EXPECT_TRUE(held(900, 999));
    const std::string opened = chat->m_view.GetWindowText();
    EXPECT_EQ(opened.substr(opened.size() - 11), "  第999条\r\n");
    ExpectFormat(FormatOf(chat, header(900)), kBlue, 200);
    ExpectFormat(FormatOf(chat, text(900)), kDarkGrey, 220);
    ExpectFormat(FormatOf(chat, header(999)), kRed, 200);
    ExpectFormat(FormatOf(chat, text(999)), kBlack, 220);
    const std::wstring emojiFace = EmojiFontFace().empty() ? L"宋体" : EmojiFontFace();
    EXPECT_EQ(std::wstring(FormatOf(chat, "😀").szFaceName), emojiFace);

    // Reading: scrolled to the top with a word selected.
    SetFocus(view);
    ASSERT_EQ(GetFocus(), view);
    chat->m_view.SetSel(position(text(950)), position(text(950)) + long(Gb18030ToWide(text(950)).size()));
    SendMessageW(view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_TRUE(held(800, 999));
    EXPECT_EQ(topLine(), lineOf(header(900))) << "the line at the top stays there";
    CHARRANGE selection{};
    SendMessageW(view, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    EXPECT_EQ(selection.cpMin, position(text(950)));
    ExpectFormat(FormatOf(chat, header(800)), kBlue, 200);
    ExpectFormat(FormatOf(chat, text(801)), kBlack, 220);

    // The thumb dragged to the top tells nothing until it is let go.
    SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_TRUE(held(800, 999));
    SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    EXPECT_TRUE(held(700, 999));

    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(view, WM_KEYDOWN, VK_HOME, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_TRUE(held(600, 999));

    // Past the bound while reading, nothing goes; once the user is not
    // reading, the next record drops whole pages until about a page stays.
    Receive(chat, "红姐", "读的时候来的");
    EXPECT_TRUE(held(600, 999));
    SetFocus(chat->GetDlgItem(IDC_CHAT_INPUT));
    Receive(chat, "红姐", "新的一条");
    view = chat->m_view.GetSafeHwnd();  // what stays is in a view of its own
    EXPECT_TRUE(held(900, 999));
    const std::string kept = chat->m_view.GetWindowText();
    EXPECT_NE(kept.find("  读的时候来的\r\n"), std::string::npos);
    EXPECT_EQ(kept.substr(kept.size() - 12), "  新的一条\r\n");
    ExpectFormat(FormatOf(chat, header(900)), kBlue, 200);
    ExpectFormat(FormatOf(chat, text(999)), kBlack, 220);
    ExpectFormat(FormatOf(chat, "新的一条"), kBlack, 220);
    EXPECT_EQ(std::wstring(FormatOf(chat, "😀").szFaceName), emojiFace);
    EXPECT_EQ(GetDlgItem(chat->GetSafeHwnd(), IDC_MESSAGE_VIEW), view);
    EXPECT_TRUE(PumpUntil([&] { return ChildWindowsOfClass(chat->GetSafeHwnd(), CRichEditCtrl2::ControlClass()) == 1; }))
        << "the view replaced goes";
    EXPECT_EQ(LoadChatHistory("2183").size(), 1002u);

    // Logged out, then scrolled back: the grey line moves down with the text
    // and goes whole on rebinding.
    chat->SendMessage(WM_CHAT_LOGGED_OUT);
    SendMessageW(view, WM_VSCROLL, SB_TOP, 0);
    EXPECT_TRUE(held(800, 999));
    const std::string withPage = chat->m_view.GetWindowText();
    chat->SendMessage(WM_CHAT_REBIND, 0, reinterpret_cast<LPARAM>(new CChatBinding{"红姐", "@peer"}));
    EXPECT_EQ(chat->m_view.GetWindowText() + "未登录，请扫码登录。\r\n", withPage);
}

// Opened on a history, the view shows its border and its scroll bar from the
// first drawing on, as the screen shows them.
TEST_F(ChatDlgTest, AViewOpenedOnAHistoryDrawsItsBorderAndScrollBar) {
    std::string history;
    for (int i = 0; i < 60; ++i) {
        history += FormatChatRecord(false, "红姐（2016-3-9 8:6:" + std::to_string(i) + "）", "第" + std::to_string(i) + "条");
    }
    m_folder.Write("chat\\2183.rec", history);
    CChatDlg* chat = Open("2183", "@peer", true);
    HWND view = chat->m_view.GetSafeHwnd();
    PumpUntil([] { return false; }, 500);
    RECT frame;
    GetWindowRect(view, &frame);
    HDC screen = GetDC(nullptr);
    // The colours of the screen's pixels in [left, right) x [top, bottom).
    const auto colours = [&](int left, int top, int right, int bottom) {
        std::set<COLORREF> found;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                found.insert(GetPixel(screen, x, y));
            }
        }
        return found;
    };
    // A border line is of a colour of its own, neither the window's around
    // it nor the text's background inside it.
    const auto border = [&](int x, int y, int outX, int outY, int inX, int inY) {
        const COLORREF line = GetPixel(screen, x, y);
        return line != GetPixel(screen, outX, outY) && line != GetPixel(screen, inX, inY);
    };
    const int middle = (frame.top + frame.bottom) / 2;
    EXPECT_TRUE(border(frame.left, middle, frame.left - 1, middle, frame.left + 2, middle)) << "the left border";
    EXPECT_TRUE(border(frame.left + 30, frame.bottom - 1, frame.left + 30, frame.bottom, frame.left + 30, frame.bottom - 3))
        << "the bottom border";
    // A button drawn has its face, its edges and its arrow.
    const int bar = GetSystemMetrics(SM_CXVSCROLL), arrow = GetSystemMetrics(SM_CYVSCROLL);
    EXPECT_GE(colours(frame.right - 1 - bar, frame.top + 1, frame.right - 1, frame.top + 1 + arrow).size(), 3u)
        << "the scroll bar's up arrow";
    ReleaseDC(nullptr, screen);
}

TEST_F(ChatDlgTest, HistoryThatCannotBeWrittenLeavesTheWindowWorking) {
    RemoveDirectoryA(m_folder.File("chat").c_str());
    CChatDlg* chat = Open("2183");
    SetInput(chat, "第一条");
    PressSend(chat);
    Receive(chat, "红姐", "回复");
    SetInput(chat, "第二条");
    PressSend(chat);
    EXPECT_EQ(m_fake.transport->Sends(), 2);
    EXPECT_EQ(Input(chat), "");
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_NE(shown.find("  第一条\r\n"), std::string::npos);
    EXPECT_NE(shown.find("  回复\r\n"), std::string::npos);
    EXPECT_NE(shown.find("  第二条\r\n"), std::string::npos);
    EXPECT_FALSE(m_folder.Exists("chat\\2183.rec"));
}

TEST_F(ChatDlgTest, ScrollFollowsTheEndUnlessTheViewHasTheFocus) {
    CChatDlg* chat = Open("2183", "@row-user", true);
    HWND view = chat->m_view.GetSafeHwnd();
    const auto lastVisibleLine = [view] {
        RECT client;
        GetClientRect(view, &client);
        POINTL corner{client.right - 1, client.bottom - 1};
        const LRESULT at = SendMessageA(view, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&corner));
        return int(SendMessageA(view, EM_EXLINEFROMCHAR, 0, at));
    };
    const auto lastLine = [view] { return int(SendMessageA(view, EM_GETLINECOUNT, 0, 0)) - 1; };

    SetFocus(chat->GetDlgItem(IDC_CHAT_INPUT));
    for (int i = 0; i < 30; ++i) {
        Receive(chat, "红姐", "消息 " + std::to_string(i));
    }
    EXPECT_GT(SendMessageA(view, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(lastVisibleLine(), lastLine());

    SetFocus(view);
    ASSERT_EQ(GetFocus(), view);
    SendMessageA(view, WM_VSCROLL, SB_TOP, 0);
    ASSERT_EQ(SendMessageA(view, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    Receive(chat, "红姐", "读的时候来的");
    EXPECT_EQ(SendMessageA(view, EM_GETFIRSTVISIBLELINE, 0, 0), 0);  // the reader's place stays

    SetFocus(chat->GetDlgItem(IDC_CHAT_INPUT));
    Receive(chat, "红姐", "再来一条");
    EXPECT_EQ(lastVisibleLine(), lastLine());
}

// The main window's modal loop gives dialog keys only to itself; the chat
// windows get theirs through the program's hook.
TEST_F(ChatDlgTest, DialogKeysReachTheModelessWindow) {
    InstallModelessDialogKeys();
    CChatDlg* chat = Open("2183");
    HWND window = chat->GetSafeHwnd();
    PostMessageA(chat->GetDlgItem(IDC_CHAT_INPUT), WM_SYSCHAR, 'c', LPARAM(1) << 29);  // Alt+C, "关闭(&C)"
    EXPECT_TRUE(PumpUntil([window] { return !IsWindow(window); }));
}

// What the system is asked to flash: window and flags, in order.
std::vector<std::pair<HWND, DWORD>> g_flashes;
BOOL WINAPI RecordFlash(PFLASHWINFO info) {
    g_flashes.emplace_back(info->hwnd, info->dwFlags);
    return TRUE;
}
struct CFlashRecorder {
    FlashWindowFunction system = ReplaceFlashWindow(&RecordFlash);
    CFlashRecorder() { g_flashes.clear(); }
    ~CFlashRecorder() { ReplaceFlashWindow(system); }
};

// Messages that come while the window is not in front stay unread, counted
// in the title and flashing the taskbar button, until the user activates
// the window.
TEST_F(ChatDlgTest, UnreadMessagesCountInTheTitleUntilTheWindowIsActivated) {
    const CFlashRecorder flashes;
    UnreadMessages unread;
    m_pUnread = &unread;
    m_inBackground = true;  // as for an incoming message; hidden, it is not in front
    CChatDlg* chat = Open("2183", "@peer");
    Receive(chat, "红姐", "在吗");
    Receive(chat, "红姐", "有事找你");
    EXPECT_EQ(chat->GetWindowText(), "(2) 与 红姐 微信");
    const std::pair<HWND, DWORD> untilInFront{chat->GetSafeHwnd(), DWORD(FLASHW_TRAY | FLASHW_TIMERNOFG)};
    EXPECT_EQ(g_flashes, (std::vector<std::pair<HWND, DWORD>>{untilInFront, untilInFront}));
    ASSERT_EQ(unread.Count("@peer"), 2);
    EXPECT_EQ(unread.Find("@peer")->lastText, "有事找你");
    // Bound to the contact's row of a new session, the messages stay unread.
    chat->SendMessage(WM_CHAT_REBIND, 0, reinterpret_cast<LPARAM>(new CChatBinding{"红姐", "@peer-new"}));
    EXPECT_EQ(chat->GetWindowText(), "(2) 与 红姐 微信");
    EXPECT_EQ(unread.Count("@peer-new"), 2);
    EXPECT_EQ(m_fake.transport->ReadNotices(), 0) << "not read while it is not in front";

    chat->ShowWindow(SW_SHOW);
    SetForegroundWindow(chat->GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == chat->GetSafeHwnd(); }));
    EXPECT_EQ(chat->GetWindowText(), "与 红姐 微信");
    EXPECT_EQ(unread.Total(), 0);
    ASSERT_EQ(g_flashes.size(), 3u);
    EXPECT_EQ(g_flashes.back(), std::make_pair(chat->GetSafeHwnd(), DWORD(FLASHW_STOP)));

    Receive(chat, "红姐", "看到了吧");  // in front: read as it comes
    EXPECT_EQ(chat->GetWindowText(), "与 红姐 微信");
    EXPECT_EQ(unread.Total(), 0);
    EXPECT_EQ(g_flashes.size(), 3u) << "nothing to draw the user to";

    ShowWindow(chat->GetSafeHwnd(), SW_MINIMIZE);  // a minimised window is not in front
    Receive(chat, "红姐", "人呢");
    EXPECT_EQ(chat->GetWindowText(), "(1) 与 红姐 微信");
    ShowWindow(chat->GetSafeHwnd(), SW_RESTORE);
    SetForegroundWindow(chat->GetSafeHwnd());
    EXPECT_TRUE(PumpUntil([&] { return unread.Total() == 0; }));
    EXPECT_EQ(chat->GetWindowText(), "与 红姐 微信");

    // The phone heard of each of the two readings once, for the user name of now.
    EXPECT_TRUE(PumpUntil([&] { return m_fake.transport->ReadNotices() >= 2; }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_fake.transport->ReadNotices(), 2);
    EXPECT_NE(m_fake.transport->LastBody().find("\"ToUserName\":\"@peer-new\""), std::string::npos);
}

// A backlog after a network fault: messages for two contacts, one after the
// other, while one window is closed halfway and opened anew. Each window
// shows every record of its contact whole and in order, one line break per
// piece, the file holds each once in the same order, and every one counts
// as unread.
TEST_F(ChatDlgTest, ABacklogForSeveralContactsIsShownAndStoredWholeAndInOrder) {
    UnreadMessages unread;
    m_pUnread = &unread;
    m_inBackground = true;
    struct Contact {
        const char* key;
        const char* userName;
        const char* name;
        CChatDlg* chat;
        std::vector<std::string> texts;
    };
    Contact contacts[] = {{"2183", "@peer", "红姐", nullptr, {}}, {"2184", "@other", "阿强", nullptr, {}}};
    for (Contact& c : contacts) {
        c.chat = Open(c.key, c.userName, false, c.name);
    }
    const int kMessages = 240;  // past the records a view holds
    for (int i = 0; i < kMessages; ++i) {
        Contact& c = contacts[i % 3 == 0 ? 1 : 0];
        const std::string text = "第" + std::to_string(i) + "条" + (i % 7 == 0 ? " 😀 " : "") + (i % 11 == 0 ? "\r\n下一行" : "");
        c.texts.push_back(text);
        if (i == kMessages / 2) {
            c.chat->SendMessage(WM_CLOSE);
            c.chat = nullptr;
        }
        if (c.chat != nullptr) {
            c.chat->SendMessage(WM_CHAT_INCOMING, 0, reinterpret_cast<LPARAM>(new CIncomingMsg{c.name, c.userName, text}));
        } else {
            // What the delivery does while no window takes the message.
            StoreUndelivered(CIncomingMsg{c.name, c.userName, text}, c.key);
            unread.Arrive(c.userName, c.name, text, std::int64_t(GetTickCount64()), false);
        }
    }
    for (Contact& c : contacts) {
        SCOPED_TRACE(c.userName);
        const std::vector<ChatRecord> stored = LoadChatHistory(c.key);
        ASSERT_EQ(stored.size(), c.texts.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].text, c.texts[i]) << i;
            EXPECT_EQ(stored[i].header.rfind(std::string(c.name) + "（", 0), 0u) << i;
        }
        EXPECT_EQ(unread.Count(c.userName), int(c.texts.size()));
        if (c.chat == nullptr) {
            c.chat = Open(c.key, c.userName, false, c.name);
        }
        // The view ends with the last records, each whole, in order.
        const std::string shown = c.chat->m_view.GetWindowText();
        std::string tail;
        for (std::size_t i = c.texts.size() - 50; i < c.texts.size(); ++i) {
            tail += stored[i].header + "\r\n  " + c.texts[i] + "\r\n";
        }
        ASSERT_GE(shown.size(), tail.size());
        EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    }
}

// Messages that come while the window is behind others: each counts in the
// title and flashes the taskbar button, and none leaves a GDI object or a
// handle behind, also when the oldest go and the view is made anew (the
// fonts of the text and of emoji are the first message's; the system keeps
// one object more once a second view has been made).
TEST_F(ChatDlgTest, ManyMessagesLeaveGdiObjectsAndHandlesWhereTheyWere) {
    UnreadMessages unread;
    m_pUnread = &unread;
    m_inBackground = true;
    CChatDlg* chat = Open("2183", "@peer");  // hidden, it is not in front
    const auto receive = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Receive(chat, "红姐", "第 " + std::to_string(i) + " 条 😀");
            if (i % 20 == 0) {
                PumpUntil([] { return false; }, 10);
            }
        }
        PumpUntil([] { return false; }, 50);
    };
    receive(201);  // past the most a view holds once
    const long gdiBefore = GdiObjectCount(GetCurrentProcess());
    const long handlesBefore = HandleCount(GetCurrentProcessId());
    ASSERT_GT(gdiBefore, 0);
    ASSERT_GT(handlesBefore, 0);
    receive(200);
    EXPECT_EQ(chat->GetWindowText(), "(401) 与 红姐 微信");
    EXPECT_LE(GdiObjectCount(GetCurrentProcess()), gdiBefore);
    EXPECT_LE(HandleCount(GetCurrentProcessId()), handlesBefore);
    EXPECT_EQ(LoadChatHistory("2183").size(), 401u);
}

// A window opened for an incoming message leaves the user where they are:
// the foreground and the keyboard focus stay in the window they are in.
TEST_F(ChatDlgTest, OpenedInTheBackgroundItTakesNeitherTheForegroundNorTheFocus) {
    CChatDlg* busy = Open("2184", "@other", true, "阿强");
    SetForegroundWindow(busy->GetSafeHwnd());
    HWND typing = busy->GetDlgItem(IDC_CHAT_INPUT);
    SetFocus(typing);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == busy->GetSafeHwnd(); }));

    m_inBackground = true;
    CChatDlg* chat = Open("2183", "@peer");
    chat->ShowWindow(SW_SHOWNOACTIVATE);
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(IsWindowVisible(chat->GetSafeHwnd()));
    EXPECT_EQ(GetForegroundWindow(), busy->GetSafeHwnd());
    EXPECT_EQ(GetFocus(), typing);

    // When the user goes to it, the focus goes to its first control.
    SetForegroundWindow(chat->GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == chat->GetSafeHwnd(); }));
    EXPECT_EQ(GetFocus(), chat->GetDlgItem(IDOK));
}

TEST_F(ChatDlgTest, ClosingAndReopeningManyTimesLeavesNothingBehind) {
    AppendChatHistory("2183", false, "红姐（2016-3-9 8:6:0）", "你好");
    const auto openAndClose = [this](bool byCloseBox) {
        CChatDlg* chat = Open("2183");
        Receive(chat, "红姐", "又一条");
        if (byCloseBox) {
            chat->SendMessage(WM_CLOSE);
        } else {
            chat->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    };
    openAndClose(false);  // the first window loads what every later one shares
    PumpUntil([] { return false; }, 50);
    const long gdiBefore = GdiObjectCount(GetCurrentProcess());
    ASSERT_GE(gdiBefore, 0);
    // Wine reports no USER objects (0); there the windows count, below.
    const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 20; ++i) {
        openAndClose(i % 2 == 0);
    }
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(CCountedChatDlg::alive, 0);
    for (HWND window : m_opened) {
        EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_LE(GdiObjectCount(GetCurrentProcess()), gdiBefore);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore);
    EXPECT_EQ(LoadChatHistory("2183").size(), 22u);
}

}  // namespace

// A match found in the history file is selected in the view exactly, however
// far back its record lies and whatever comes before it: emoji (two
// positions), line breaks inside records (one), a byte that begins no
// character, full-width letters.
TEST_F(ChatDlgTest, AFoundMatchIsSelectedExactlyWhereverItsRecordLies) {
    const auto text = [](int i) {
        std::string t = "第" + std::to_string(i) + "条";
        if (i % 7 == 0) t += " 😀👍🏽";
        if (i % 5 == 0) t += "\r\n第二行\r\n";
        if (i % 11 == 0) t += "\xFF";
        if (i == 5 || i == 930 || i == 990) t += " 前文😀\r\n找到ＭＡＲＫ了";
        return t;
    };
    std::string history;
    for (int i = 0; i < 1000; ++i) {
        history += FormatChatRecord(i % 3 == 0, "红姐😀（2016-3-9 8:0:" + std::to_string(i % 60) + "）", text(i));
    }
    m_folder.Write("chat\\2183.rec", history);
    CChatDlg* chat = Open("2183", "@peer");
    std::vector<HistoryMatch> found;
    SearchChatHistory("2183", TextMatcher("mark"), true, [&](HistoryMatch&& m) {
        found.push_back(std::move(m));
        return true;
    });
    ASSERT_EQ(found.size(), 3u);
    const auto selected = [&] {
        CHARRANGE range{};
        chat->m_view.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        std::wstring buffer(std::size_t(range.cpMax - range.cpMin + 1), L'\0');
        TEXTRANGEW piece{range, buffer.data()};
        chat->m_view.SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&piece));
        buffer.resize(std::size_t(range.cpMax - range.cpMin));
        return WideToGb18030(buffer);
    };
    const auto lineBefore = [&] {
        CHARRANGE range{};
        chat->m_view.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        const long line = long(chat->m_view.SendMessage(EM_EXLINEFROMCHAR, 0, range.cpMin));
        const long start = long(chat->m_view.SendMessage(EM_LINEINDEX, WPARAM(line)));
        std::wstring buffer(std::size_t(range.cpMin - start + 1), L'\0');
        TEXTRANGEW piece{{start, range.cpMin}, buffer.data()};
        chat->m_view.SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&piece));
        buffer.resize(std::size_t(range.cpMin - start));
        return WideToGb18030(buffer);
    };
    // Held already, then near above the held records, then far back.
    for (std::size_t i : {2u, 1u, 0u, 2u}) {
        SCOPED_TRACE("record " + std::to_string(found[i].record));
        chat->ShowFoundMatch(found[i]);
        EXPECT_EQ(selected(), "ＭＡＲＫ");
        EXPECT_EQ(lineBefore(), "找到");
    }
    chat->ShowFoundMatch(found[0]);  // far back: the view holds a page around it alone
    EXPECT_EQ(chat->m_view.GetWindowText().find("第999条"), std::string::npos);
    // The next record shown brings back the history's end, itself last.
    Receive(chat, "红姐", "新的一条");
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_NE(shown.find("第999条"), std::string::npos);
    EXPECT_EQ(shown.rfind("  新的一条\r\n"), shown.size() - std::string("  新的一条\r\n").size());
}

// A match far back whose page goes in part by part (a record of thousands
// of lines near it) is selected once the page is whole, in the view made
// anew for it, which holds that page alone.
TEST_F(ChatDlgTest, AFarMatchOnAPageThatGoesInPartByPartIsSelectedOnceItIsIn) {
    std::string longText;
    for (int i = 0; i < 5000; ++i) {
        longText += "第" + std::to_string(i) + "行\r\n";
    }
    std::string history;
    for (int i = 0; i < 500; ++i) {
        history += FormatChatRecord(false, "红姐（2016-3-9 8:0:" + std::to_string(i % 60) + "）",
                                    i == 10 ? longText + "找到ＭＡＲＫ了" : "第" + std::to_string(i) + "条");
    }
    m_folder.Write("chat\\2183.rec", history);
    CChatDlg* chat = Open("2183", "@peer", true);
    std::vector<HistoryMatch> found;
    SearchChatHistory("2183", TextMatcher("mark"), true, [&](HistoryMatch&& m) {
        found.push_back(std::move(m));
        return true;
    });
    ASSERT_EQ(found.size(), 1u);
    HWND before = chat->m_view.GetSafeHwnd();
    chat->ShowFoundMatch(found[0]);
    const auto selected = [&] {
        CHARRANGE range{};
        chat->m_view.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        std::wstring buffer(std::size_t(range.cpMax - range.cpMin + 1), L'\0');
        TEXTRANGEW piece{range, buffer.data()};
        chat->m_view.SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&piece));
        buffer.resize(std::size_t(range.cpMax - range.cpMin));
        return WideToGb18030(buffer);
    };
    EXPECT_TRUE(PumpUntil([&] { return selected() == "ＭＡＲＫ"; }, 20000));
    EXPECT_NE(chat->m_view.GetSafeHwnd(), before) << "the view was made anew";
    const std::string shown = chat->m_view.GetWindowText();
    EXPECT_NE(shown.find("第4999行\r\n找到ＭＡＲＫ了"), std::string::npos);
    EXPECT_EQ(shown.find("第499条"), std::string::npos);
}
