#include "text/local_text.h"
#include "text/gb18030.h"
#include "unread/balloon_group.h"
#include "unread/chat_cycle.h"
#include "unread/notice_texts.h"
#include "unread/unread_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The contacts in the order they became unread, with their counts: "b2 a1".
std::string Summary(const UnreadMessages& unread) {
    std::string out;
    for (const UnreadContact& c : unread.Contacts()) {
        out += (out.empty() ? "" : " ") + c.userName + std::to_string(c.count);
    }
    return out;
}

TEST(UnreadMessages, ArrivalsAndReadsInEveryOrder) {
    // Steps: "a+" a message for a while its window is not in front (behind
    // another window, minimised, closed, or just opened for it), "a*" one
    // while it is in front, "a-" a's window activated.
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* summary;
        int total;
    };
    const Case cases[] = {
        {"nothing yet", {}, "", 0},
        {"in front: read at once", {"a*", "a*"}, "", 0},
        {"behind: counted", {"a+", "a+", "a+"}, "a3", 3},
        {"in front after unread ones adds none", {"a+", "a*"}, "a1", 1},
        {"activation reads all of the contact", {"a+", "a+", "a-"}, "", 0},
        {"activation of a contact with nothing unread", {"a-", "b+", "a-"}, "b1", 1},
        {"order is that of becoming unread", {"b+", "a+", "c+", "b+"}, "b2 a1 c1", 4},
        {"read and unread again goes to the end", {"a+", "b+", "a-", "a+"}, "b1 a1", 2},
        {"reading one leaves the others", {"a+", "b+", "b+", "c+", "b-"}, "a1 c1", 2},
    };
    for (const Case& c : cases) {
        UnreadMessages unread;
        std::int64_t time = 0;
        for (const std::string& step : c.steps) {
            const std::string user(1, step[0]);
            if (step[1] == '-') {
                unread.Read(user);
            } else {
                unread.Arrive(user, "name " + user, "text", ++time, step[1] == '*');
            }
        }
        EXPECT_EQ(Summary(unread), c.summary) << c.name;
        EXPECT_EQ(unread.Total(), c.total) << c.name;
        EXPECT_EQ(unread.First() ? unread.First()->userName : "", std::string(c.summary).substr(0, 1)) << c.name;
    }
}

TEST(UnreadMessages, KeepsTheLastMessageAndTellsItsListener) {
    UnreadMessages unread;
    std::vector<std::string> told;
    unread.SetListener([&](const std::string& user, UnreadMessages::Change change) {
        told.push_back(user + (change == UnreadMessages::Change::Arrived ? "+" : "-"));
    });
    EXPECT_EQ(unread.Arrive("@a", "老板", "第一条", 100, false), 1);
    EXPECT_EQ(unread.Arrive("@a", "老板超", "第二条", 250, false), 2);
    EXPECT_EQ(unread.Arrive("@a", "老板超", "看见了", 300, true), 2);  // in front: no change, nobody told
    EXPECT_FALSE(unread.Read("@b"));
    const UnreadContact* a = unread.Find("@a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->displayName, "老板超");  // as the row shows it now
    EXPECT_EQ(a->lastText, "第二条");
    EXPECT_EQ(a->lastTimeMs, 250);
    EXPECT_EQ(unread.Count("@a"), 2);
    EXPECT_TRUE(unread.Read("@a"));
    EXPECT_EQ(unread.Count("@a"), 0);
    EXPECT_EQ(unread.Find("@a"), nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{"@a+", "@a+", "@a-"}));
}

TEST(UnreadMessages, ARenamedContactKeepsItsMessagesAndItsPlace) {
    UnreadMessages unread;
    std::vector<std::string> told;
    unread.SetListener([&](const std::string& user, UnreadMessages::Change change) {
        if (change == UnreadMessages::Change::Renamed) {
            told.push_back(user);
        }
    });
    for (const char* user : {"a", "b", "a", "c"}) {
        unread.Arrive(user, user, "t", 0, false);
    }
    unread.Rename("a", "a2");  // a new session's user name
    EXPECT_EQ(Summary(unread), "a22 b1 c1");
    unread.Rename("c", "b");  // a name that has messages already: one contact, one count
    EXPECT_EQ(Summary(unread), "a22 b2");
    unread.Rename("zz", "a");  // nothing unread: nothing changes
    unread.Rename("b", "b");
    EXPECT_EQ(Summary(unread), "a22 b2");
    EXPECT_EQ(told, (std::vector<std::string>{"a2", "b"}));
}

// A quiet contact's messages count in full; only the others ask for attention.
TEST(UnreadMessages, QuietContactsCountButAskForNoAttention) {
    UnreadMessages unread;
    EXPECT_FALSE(unread.WantsAttention());
    unread.Arrive("quiet", "群", "一", 1, false, true);
    unread.Arrive("quiet", "群", "二", 2, false, true);
    EXPECT_EQ(unread.Total(), 2);
    EXPECT_FALSE(unread.WantsAttention());
    unread.Arrive("loud", "友", "三", 3, false);
    EXPECT_TRUE(unread.WantsAttention());
    unread.Read("loud");
    EXPECT_FALSE(unread.WantsAttention());
    EXPECT_EQ(unread.Count("quiet"), 2);
    unread.Arrive("quiet", "群", "四", 4, false, false);  // made loud again: its next message says so
    EXPECT_TRUE(unread.WantsAttention());
}

TEST(ChatCycle, UnreadWindowsFirstThenRoundInOrder) {
    UnreadMessages unread;
    const std::vector<std::string> open = {"a", "b", "c", "d"};
    struct Case {
        const char* what;
        std::string current;
        bool forward;
        std::string next;
    };
    const Case round[] = {
        {"next", "b", true, "c"},       {"next wraps", "d", true, "a"},
        {"previous", "b", false, "a"},  {"previous wraps", "a", false, "d"},
        {"from a window not open", "x", true, "a"},
    };
    for (const Case& c : round) {
        EXPECT_EQ(NextChatToVisit(open, unread, c.current, c.forward), c.next) << c.what;
    }
    unread.Arrive("d", "D", "1", 1, false);
    unread.Arrive("zz", "closed", "2", 2, false);  // no window open: not gone to
    unread.Arrive("c", "C", "3", 3, false);
    EXPECT_EQ(NextChatToVisit(open, unread, "a", true), "d");
    EXPECT_EQ(NextChatToVisit(open, unread, "a", false), "c");
    EXPECT_EQ(NextChatToVisit(open, unread, "d", true), "c");  // its own count is not somewhere else
    EXPECT_EQ(NextChatToVisit({"a"}, UnreadMessages{}, "a", true), "");
    EXPECT_EQ(NextChatToVisit({}, UnreadMessages{}, "a", true), "");
}

TEST(UnreadMessages, TextIsCutAfter40CharactersNeverInsideOne) {
    const std::string ascii40(40, 'x');
    std::string chinese40;  // 40 two-byte characters
    for (int i = 0; i < 40; ++i) {
        chinese40 += "字";
    }
    const std::string fourByte = "\x81\x30\x81\x30";  // one character of the four-byte form
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"short", "你好 hi", "你好 hi"},
        {"empty", "", ""},
        {"exactly 40", ascii40, ascii40},
        {"ASCII beyond 40", ascii40 + "yz", ascii40},
        {"two-byte characters beyond 40", chinese40 + "多", chinese40},
        // 39 single bytes and a two-byte character: the 40th character is kept whole.
        {"two-byte 40th", std::string(39, 'x') + "字尾", std::string(39, 'x') + "字"},
        {"four-byte 40th", std::string(39, 'x') + fourByte + "z", std::string(39, 'x') + fourByte},
        // A trail byte that looks like ASCII ('|' = 0x7C) stays with its lead.
        {"trail byte below 0x80", std::string(39, 'x') + "\x81|z", std::string(39, 'x') + "\x81|"},
        // A lead byte that ends the text is a character of its own.
        {"lone lead byte at the end", std::string(39, 'x') + "\x81", std::string(39, 'x') + "\x81"},
    };
    for (const Case& c : cases) {
        UnreadMessages unread;
        unread.Arrive("@a", "a", c.text, 0, false);
        EXPECT_EQ(unread.Find("@a")->lastText, c.kept) << c.name;
    }
}

TEST(LocalText, CharacterLengths) {
    struct Case {
        std::string text;
        std::vector<std::size_t> lengths;  // of each character from the start
    };
    const Case cases[] = {
        {"a字b", {1, 2, 1}},
        {"\x81\x30\x81\x30" "a", {4, 1}},
        {"\x81\x30\x81", {1, 1, 1}},   // a four-byte form cut short: each byte stands alone
        {"\x81\x30\x41\x30", {1, 1, 1, 1}},  // third byte no lead: no character swallows the digit
        {"\xFE", {1}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> lengths;
        for (std::size_t at = 0; at < c.text.size(); at += lengths.back()) {
            lengths.push_back(Gb18030CharLength(c.text, at));
        }
        EXPECT_EQ(lengths, c.lengths) << c.text;
    }
}

TEST(NoticeTexts, TrayTipNamesUpToThreeContactsInOrder) {
    UnreadMessages unread;
    EXPECT_EQ(TrayTip(unread), "青岚");
    unread.Arrive("@boss", "老板超", "t", 0, false);
    EXPECT_EQ(TrayTip(unread), "青岚 - 1 条未读消息：老板超");
    unread.Arrive("@mia", "Mia", "t", 0, false);
    unread.Arrive("@boss", "老板超", "t", 0, false);
    EXPECT_EQ(TrayTip(unread), "青岚 - 3 条未读消息：老板超、Mia");
    unread.Arrive("@w", "小王", "t", 0, false);
    unread.Arrive("@z", "赵娟", "t", 0, false);
    EXPECT_EQ(TrayTip(unread), "青岚 - 5 条未读消息：老板超、Mia、小王等");
    unread.Read("@boss");
    EXPECT_EQ(TrayTip(unread), "青岚 - 3 条未读消息：Mia、小王、赵娟");
    for (const char* user : {"@mia", "@w", "@z"}) {
        unread.Read(user);
    }
    EXPECT_EQ(TrayTip(unread), "青岚");
}

// A group's messages count like any other; one that mentions the user puts
// "[有人@我]" before the group's name until read, and only messages that ask
// for a notice make the tray blink.
TEST(NoticeTexts, AMentionIsToldAndAGroupsOtherMessagesAreOnlyCounted) {
    UnreadMessages unread;
    const bool quiet = true, loud = false, mention = true;
    unread.Arrive("@@g", "同学会", "t", 0, false, quiet);
    EXPECT_EQ(unread.Count("@@g"), 1);
    EXPECT_FALSE(unread.WantsAttention());
    EXPECT_TRUE(unread.Find("@@g")->quiet);
    EXPECT_EQ(TrayTip(unread), "青岚 - 1 条未读消息：同学会");
    unread.Arrive("@@g", "同学会", "@我 t", 0, false, loud, mention);
    unread.Arrive("@@g", "同学会", "t", 0, false, quiet);  // the mention stays told until read
    EXPECT_TRUE(unread.WantsAttention());
    EXPECT_EQ(UnreadNoticeName(*unread.Find("@@g")), "[有人@我]同学会");
    unread.Arrive("@mia", "Mia", "t", 0, false);
    EXPECT_EQ(TrayTip(unread), "青岚 - 4 条未读消息：[有人@我]同学会、Mia");
    unread.Read("@@g");
    unread.Arrive("@@g", "同学会", "t", 0, false, quiet);
    EXPECT_EQ(TrayTip(unread), "青岚 - 2 条未读消息：Mia、同学会");
    unread.Read("@mia");
    EXPECT_FALSE(unread.WantsAttention());
}

TEST(NoticeTexts, TitleCount) {
    EXPECT_EQ(TitleWithUnreadCount("与 Mia 微信", 0), "与 Mia 微信");
    EXPECT_EQ(TitleWithUnreadCount("与 Mia 微信", 3), "(3) 与 Mia 微信");
    EXPECT_EQ(TitleWithUnreadCount("与 Mia 微信", 120), "(120) 与 Mia 微信");
}

TEST(BalloonGroup, MessagesWithin2SecondsMakeOneBalloon) {
    struct Message {
        std::int64_t at;
        const char* user;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Message> messages;
        std::vector<std::string> forgotten;  // read before the balloon is due
        std::int64_t takenAt;
        std::optional<Balloon> balloon;
        bool withText = true;  // the notices may show what a message says
    };
    const std::vector<Case> cases = {
        {"one message", {{0, "boss", "今晚开会"}}, {}, 2000, Balloon{"老板超", "今晚开会"}},
        {"not due yet", {{0, "boss", "今晚开会"}}, {}, 1999, std::nullopt},
        {"one contact, several", {{0, "boss", "一"}, {900, "boss", "二"}}, {}, 2000,
         Balloon{"老板超 发来 2 条消息", "二"}},
        {"several contacts", {{0, "boss", "一"}, {500, "mia", "hi"}, {1999, "boss", "三"}}, {}, 2100,
         Balloon{"老板超 等 2 人发来 3 条消息", "老板超：三"}},
        {"all read meanwhile", {{0, "boss", "一"}, {10, "mia", "hi"}}, {"boss", "mia"}, 2000, std::nullopt},
        {"one of two read", {{0, "boss", "一"}, {10, "mia", "hi"}}, {"boss"}, 2000, Balloon{"Mia", "hi"}},
        {"empty text still shows", {{0, "mia", ""}}, {}, 2000, Balloon{"Mia", " "}},
        {"no text: one message", {{0, "boss", "今晚开会"}}, {}, 2000, Balloon{"老板超", "发来 1 条消息"}, false},
        {"no text: one contact, several", {{0, "boss", "一"}, {900, "boss", "二"}}, {}, 2000,
         Balloon{"老板超", "发来 2 条消息"}, false},
        {"no text: several contacts", {{0, "boss", "一"}, {500, "mia", "hi"}, {1999, "boss", "三"}}, {}, 2100,
         Balloon{"老板超 等 2 人", "发来 3 条消息"}, false},
        {"no text: all read meanwhile", {{0, "boss", "一"}}, {"boss"}, 2000, std::nullopt, false},
    };
    const auto name = [](const std::string& user) { return user == "boss" ? "老板超" : "Mia"; };
    for (const Case& c : cases) {
        BalloonGroup group;
        EXPECT_FALSE(group.DueIn(0)) << c.name;
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            const Message& m = c.messages[i];
            EXPECT_EQ(group.Add(m.user, name(m.user), m.text, m.at), i == 0) << c.name;  // only the first opens
        }
        EXPECT_EQ(group.DueIn(c.messages[0].at + 500), 1500) << c.name;
        for (const std::string& user : c.forgotten) {
            group.Forget(user);
        }
        const std::optional<Balloon> balloon = group.TakeDue(c.takenAt, c.withText);
        ASSERT_EQ(balloon.has_value(), c.balloon.has_value()) << c.name;
        if (balloon) {
            EXPECT_EQ(balloon->title, c.balloon->title) << c.name;
            EXPECT_EQ(balloon->text, c.balloon->text) << c.name;
        }
    }
}

TEST(BalloonGroup, AMessageAfterTheBalloonOpensTheNextGroup) {
    BalloonGroup group;
    EXPECT_TRUE(group.Add("boss", "老板超", "一", 0));
    ASSERT_TRUE(group.TakeDue(2000));
    EXPECT_FALSE(group.DueIn(2000));
    EXPECT_FALSE(group.TakeDue(9000));  // nothing twice
    EXPECT_TRUE(group.Add("mia", "Mia", "二", 2500));
    EXPECT_EQ(group.DueIn(4600), 0);
    const std::optional<Balloon> next = group.TakeDue(4600);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->title, "Mia");
}

}  // namespace
