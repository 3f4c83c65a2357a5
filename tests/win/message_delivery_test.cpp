// Where an incoming message goes: the first row with the sender's user name
// gives the display name; the chat window open for that user name gets the
// record, else the main window with the row; a sender in no row reaches no
// window but is stored under its user name, never dropped; a window is never
// found by its title.
// The delivery runs on a worker thread, as the sync check does.
#include "app/message_delivery.h"
#include "app/window_messages.h"
#include "directory/contact_book.h"
#include "text/gb18030.h"
#include "history/chat_history.h"
#include "chat/chat_windows.h"
#include "contacts/wx_list_ctrl.h"
#include "ui/dialog.h"

#include "res/resource.h"
#include "temp_program_folder.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Received {
    std::string window;  // "main" or "chat"
    int row = -1;
    std::string displayName, fromUserName, content;
    std::string senderName;
    bool own = false, mention = false, quiet = false, notice = false;
};

Received ReceivedOf(const char* window, int row, const CIncomingMsg& m) {
    return {window, row, m.displayName, m.fromUserName, m.content, m.senderName, m.own, m.mention, m.quiet, m.notice};
}

// Stands in for the main window: the list 1111, and WM_CHAT_OPEN_INCOMING.
class CMainStandIn : public CDialogBase {
public:
    CMainStandIn() : CDialogBase(IDD_LOGIN) {}
    CWXListCtrl list;
    std::vector<Received>* log = nullptr;
    bool opens = true;  // false: as if no chat window could be opened

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapMessage(WM_CHAT_OPEN_INCOMING, &CMainStandIn::OnOpenIncoming)};
        return map;
    }
    BOOL OnInitDialog() override {
        RECT rect{0, 0, 260, 300};
        list.CreateContactList(rect, m_hWnd, IDC_CONTACT_LIST);
        return TRUE;
    }

private:
    LRESULT OnOpenIncoming(WPARAM wParam, LPARAM lParam) {
        if (!opens) {
            return 0;  // the record stays the sender's
        }
        std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
        log->push_back(ReceivedOf("main", int(wParam), *message));
        return kMessageTaken;
    }
};

// Stands in for an open chat window: a top-level window, registered under a
// user name or only carrying a chat window's title.
class CChatStandIn : public CDialogBase {
public:
    CChatStandIn() : CDialogBase(IDD_LOGIN) {}
    std::vector<Received>* log = nullptr;

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapMessage(WM_CHAT_INCOMING, &CChatStandIn::OnIncoming)};
        return map;
    }

private:
    LRESULT OnIncoming(WPARAM, LPARAM lParam) {
        std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
        log->push_back(ReceivedOf("chat", -1, *message));
        return kMessageTaken;
    }
};

struct Row {
    const char* column0;
    const char* key;
    const char* userName;
};

// Rows 1 and 2 share a display name, rows 0 and 3 a user name.
const Row kRows[] = {
    {"小明||||", "1001", "@a"},
    {"小红||||红姐", "1002", "@b"},
    {"阿强||||红姐", "1003", "@c"},
    {"小明二号||||", "1004", "@a"},
};

// Delivers on a worker thread, as the sync check does, pumping this thread's
// windows until it is done.
void DeliverFromWorker(HWND main, const CWXListCtrl& contacts, const SyncedMessage& message,
                       const LoginIdentity& login = LoginIdentity()) {
    std::atomic<bool> done{false};
    std::thread syncCheck([&] {
        DeliverIncomingMessage(main, contacts, login, message);
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    syncCheck.join();
}

// The rows as the contact loading fills them.
void FillRows(CWXListCtrl& list) {
    std::vector<ContactRow> rows;
    for (const Row& row : kRows) {
        rows.push_back({row.column0, row.key, row.userName, ""});
    }
    list.FillRows(rows);
}

struct DeliveryCase {
    const char* what;
    const char* openChatUser;  // the user name an open chat window is registered under, or nullptr
    const char* openChatTitle;  // its title, or nullptr
    const char* sender;
    const char* expectedWindow;  // "main", "chat", or nullptr: no window gets anything
    int expectedRow;
    const char* expectedName;
};

const DeliveryCase kCases[] = {
    {"no window open: the main window gets the first row with the user name", nullptr, nullptr, "@a", "main", 0, "小明"},
    {"the remark name is the display name", nullptr, nullptr, "@b", "main", 1, "红姐"},
    {"the sender's open chat window gets it", "@a", "与 小明 微信", "@a", "chat", -1, "小明"},
    {"a contact sharing the display name has a window of its own", "@b", "与 红姐 微信", "@c", "main", 2, "红姐"},
    {"a window of another contact is not used", "@b", "与 红姐 微信", "@a", "main", 0, "小明"},
    {"a window that only carries the title is not taken for it", nullptr, "与 小明 微信", "@a", "main", 0, "小明"},
    {"user names are compared case-sensitively", nullptr, nullptr, "@B", nullptr, -1, ""},
    {"a sender in no row reaches no window", "@a", "与 小明 微信", "@nobody", nullptr, -1, ""},
    {"an empty sender reaches no window", nullptr, nullptr, "", nullptr, -1, ""},
};

TEST(MessageDelivery, RoutesBySenderRowAndTheSendersOpenChatWindow) {
    for (const DeliveryCase& c : kCases) {
        SCOPED_TRACE(c.what);
        CTempProgramFolder folder;  // a sender in no row is stored there
        std::vector<Received> log;
        CMainStandIn main;
        main.log = &log;
        ASSERT_TRUE(main.Create(nullptr));
        FillRows(main.list);
        CChatStandIn chat;
        chat.log = &log;
        if (c.openChatUser || c.openChatTitle) {
            ASSERT_TRUE(chat.Create(nullptr));
            chat.SetWindowText(c.openChatTitle ? c.openChatTitle : "");
        }
        if (c.openChatUser) {
            ASSERT_TRUE(RegisterChatWindow(c.openChatUser, chat.GetSafeHwnd()));
        }

        DeliverFromWorker(main.GetSafeHwnd(), main.list, SyncedMessage{c.sender, 1, "你好"});

        if (c.expectedWindow == nullptr) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].window, c.expectedWindow);
            EXPECT_EQ(log[0].row, c.expectedRow);
            EXPECT_EQ(log[0].displayName, c.expectedName);
            EXPECT_EQ(log[0].fromUserName, c.sender);
            EXPECT_EQ(log[0].content, "你好");
        }
        UnregisterChatWindow(chat.GetSafeHwnd());
        chat.DestroyWindow();
        main.DestroyWindow();
    }
}

// A main window with its rows over a program folder of its own, whose
// history files the tests read back.
struct MessageDeliveryStoring : ::testing::Test {
    void SetUp() override {
        main.log = &log;
        ASSERT_TRUE(main.Create(nullptr));
        FillRows(main.list);
    }
    void TearDown() override { main.DestroyWindow(); }

    // The contact's history holds exactly this one message, from "红姐".
    void ExpectStoredOnce(const std::string& key, const std::string& text, const std::string& name = "红姐") {
        const std::vector<ChatRecord> stored = LoadChatHistory(key);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_FALSE(stored[0].own);
        EXPECT_EQ(stored[0].text, text);
        EXPECT_EQ(stored[0].header.rfind(name + "（", 0), 0u);
    }

    CTempProgramFolder folder;
    std::vector<Received> log;
    CMainStandIn main;
};

// A window found that is gone when the message comes leaves it to the main
// window, which opens one anew; one that no window takes is stored in the
// contact's history all the same.
TEST_F(MessageDeliveryStoring, AMessageForAWindowThatWentIsOpenedAnewOrStored) {
    CChatStandIn gone;
    ASSERT_TRUE(gone.Create(nullptr));
    const HWND goneWindow = gone.GetSafeHwnd();
    ASSERT_TRUE(RegisterChatWindow("@b", goneWindow));
    gone.DestroyWindow();  // found by the lookup, gone before the message comes

    DeliverFromWorker(main.GetSafeHwnd(), main.list, SyncedMessage{"@b", 1, "窗口刚关"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].window, "main");
    EXPECT_EQ(log[0].row, 1);
    EXPECT_EQ(log[0].content, "窗口刚关");

    main.opens = false;
    DeliverFromWorker(main.GetSafeHwnd(), main.list, SyncedMessage{"@b", 1, "没有窗口"});
    EXPECT_EQ(log.size(), 1u);
    ExpectStoredOnce("1002", "没有窗口");
    UnregisterChatWindow(goneWindow);
}

// While the program ends the windows go first; a message of an answer that
// has come (its keys have moved past it) is stored all the same, from the
// rows the list object still holds.
TEST_F(MessageDeliveryStoring, AMessageThatComesAfterTheWindowsHaveGoneIsStored) {
    main.DestroyWindow();

    DeliverFromWorker(nullptr, main.list, SyncedMessage{"@c", 1, "最后一条"});
    EXPECT_TRUE(log.empty());
    ExpectStoredOnce("1003", "最后一条");
}

// A sender the directory does not hold (and the service did not give when
// asked) is stored under its user name, with a key of its own, never dropped;
// its next message joins the same history.
TEST_F(MessageDeliveryStoring, AMessageFromASenderInNoRowIsStoredUnderItsUserName) {
    for (const char* text : {"陌生人来信", "又一条"}) {
        DeliverFromWorker(main.GetSafeHwnd(), main.list, SyncedMessage{"@stranger", 1, text});
    }
    EXPECT_TRUE(log.empty());
    const std::optional<ContactRecord> standIn = SessionContacts().OfUserName("@stranger");
    ASSERT_TRUE(standIn);
    const std::vector<ChatRecord> stored = LoadChatHistory(standIn->key);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].header.rfind("@stranger（", 0), 0u);
    EXPECT_EQ(stored[1].text, "又一条");
    for (const Row& row : kRows) {
        EXPECT_NE(standIn->key, row.key);
    }
}

// The kind of a message decides what reaches the window: a marker for a
// picture, nothing at all for a status message.
TEST(MessageDelivery, DeliversTheTextOfTheMessagesKind) {
    const std::pair<SyncedMessage, const char*> cases[] = {
        {SyncedMessage{"@b", 3, "<msg><img length=\"20938\"/></msg>"}, "[图片]"},
        {SyncedMessage{"@b", 10000, "收到红包，请在手机上查看"}, "收到红包，请在手机上查看"},
        {SyncedMessage{"@b", 51, "<msg><op id='4'></op></msg>"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.msgType);
        std::vector<Received> log;
        CMainStandIn main;
        main.log = &log;
        ASSERT_TRUE(main.Create(nullptr));
        FillRows(main.list);
        DeliverFromWorker(main.GetSafeHwnd(), main.list, c.first);
        if (c.second == nullptr) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].content, c.second);
        }
        main.DestroyWindow();
    }
}

// A group's messages in the order the cases give them, in one login: the
// member's name and the text without its prefix, the user's own from the
// phone, mentions, what only counts, and revokes of what was shown or not.
TEST(MessageDelivery, AGroupsMessagesShowTheirMembersAndRevokesFindWhatWasShown) {
    CTempProgramFolder folder;
    ContactRecord group;
    group.userName = "@@g";
    group.nickName = "同学会";
    group.members = std::make_shared<const GroupMembers>(
        GroupMembers{{"@m1", "王五", "老王"}, {"@me", "我", "岚岚"}, {"@m2", "赵六", ""}});
    ContactRecord person;
    person.userName = "@a";
    person.nickName = "小明";
    SessionContacts().StartSession({person, group});
    CMainStandIn main;
    std::vector<Received> log;
    main.log = &log;
    ASSERT_TRUE(main.Create(nullptr));
    main.list.FillRows({{"小明||||", "1001", "@a", ""}, {"同学会||||", "1002", "@@g", "", false, true}});
    LoginIdentity login;
    login.login = 7;
    login.userName = "@me";
    login.nickName = "青岚用户";
    const std::string space = Utf8ToGb18030("\xE2\x80\x85");
    const std::string revokeOf = "&lt;sysmsg type=\"revokemsg\"&gt;&lt;revokemsg&gt;&lt;msgid&gt;";
    const std::string revokeEnd =
        "&lt;/msgid&gt;&lt;replacemsg&gt;&lt;![CDATA[\"老王\" 撤回了一条消息]]&gt;&lt;/replacemsg&gt;"
        "&lt;/revokemsg&gt;&lt;/sysmsg&gt;";
    struct Case {
        const char* what;
        SyncedMessage message;
        const char* chat;  // nullptr: nothing shown
        std::string sender, content;
        bool own, mention, quiet;
    } cases[] = {
        {"a member with a name in the group", {"@@g", 1, "@m1:<br/>晚上聚餐吗", "11", "@me"},
         "@@g", "老王", "晚上聚餐吗", false, false, true},
        {"a mention by the user's name there", {"@@g", 1, "@m2:<br/>@岚岚" + space + "看这里", "12", "@me"},
         "@@g", "赵六", "@岚岚" + space + "看这里", false, true, false},
        {"a mention by the own nickname at the end", {"@@g", 1, "@m2:<br/>问 @青岚用户", "13", "@me"},
         "@@g", "赵六", "问 @青岚用户", false, true, false},
        {"not a mention: another name that begins alike", {"@@g", 1, "@m2:<br/>@岚岚岚 x", "14", "@me"},
         "@@g", "赵六", "@岚岚岚 x", false, false, true},
        {"a member the group does not list, in the directory", {"@@g", 1, "@a:<br/>hi", "15", "@me"},
         "@@g", "小明", "hi", false, false, true},
        {"a member nobody knows yet", {"@@g", 1, "@m9:<br/>hi", "16", "@me"}, "@@g", "@m9", "hi", false, false, true},
        {"a picture of a member", {"@@g", 3, "@m1:<br/>&lt;img/&gt;", "17", "@me"},
         "@@g", "老王", "[图片]", false, false, true},
        {"the group's own notice", {"@@g", 10000, "\"王五\"邀请\"赵六\"加入了群聊", "18", "@me"},
         "@@g", "", "\"王五\"邀请\"赵六\"加入了群聊", false, false, true},
        {"the user's own from the phone, to the group", {"@me", 1, "我到了", "19", "@@g"},
         "@@g", "青岚用户", "我到了", true, false, false},
        {"the user's own from the phone, to a person", {"@me", 1, "在吗", "20", "@a"},
         "@a", "青岚用户", "在吗", true, false, false},
        {"a revoke of a message shown", {"@@g", 10002, revokeOf + "11" + revokeEnd, "21", "@me"},
         "@@g", "系统消息", "\"老王\" 撤回了一条消息", false, false, false},
        {"a revoke of a message never shown here", {"@@g", 10002, revokeOf + "99" + revokeEnd, "22", "@me"},
         nullptr, "", "", false, false, false},
        {"a revoke that does not read", {"@@g", 10002, revokeOf + "11&lt;/msgid&gt;&lt;replacemsg", "23", "@me"},
         nullptr, "", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        DeliverFromWorker(main.GetSafeHwnd(), main.list, c.message, login);
        if (c.chat == nullptr) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].fromUserName, c.chat);
        EXPECT_EQ(log[0].displayName, std::string(c.chat) == "@a" ? "小明" : "同学会");
        EXPECT_EQ(log[0].senderName, c.sender);
        EXPECT_EQ(log[0].content, c.content);
        EXPECT_EQ(log[0].own, c.own);
        EXPECT_EQ(log[0].mention, c.mention);
        EXPECT_EQ(log[0].quiet, c.quiet);
    }
    // Another login's revoke finds nothing of this one.
    log.clear();
    LoginIdentity next = login;
    next.login = 8;
    DeliverFromWorker(main.GetSafeHwnd(), main.list, {"@@g", 10002, revokeOf + "12" + revokeEnd, "24", "@me"}, next);
    EXPECT_TRUE(log.empty());
    main.DestroyWindow();
}

TEST(MessageDelivery, FindsTheFirstRowAndNothingInAnEmptyList) {
    CMainStandIn main;
    std::vector<Received> log;
    main.log = &log;
    ASSERT_TRUE(main.Create(nullptr));
    EXPECT_EQ(main.list.FindRowOfUserName("@a"), -1);
    FillRows(main.list);
    EXPECT_EQ(main.list.FindRowOfUserName("@a"), 0);
    EXPECT_EQ(main.list.FindRowOfUserName("@c"), 2);
    EXPECT_EQ(main.list.FindRowOfUserName("@"), -1);  // in full, not a prefix
    main.DestroyWindow();
}

}  // namespace
