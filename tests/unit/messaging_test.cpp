// Sending and syncing over the fake transport. Narrow literals are GBK.
#include "service/messaging.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "service/header_sets.h"
#include "sync_answers.h"

namespace {

const std::string kSyncAnswer3 = SyncAnswer("", 101, 102, 103);

void LogIn(CWebSession& s) {
    s.uin = "2183";
    s.sid = "sid1";
    s.userName = "@me";
    s.BeginLogin(NumberedKeys({"1", "2", "3"}));
}

std::string After(const std::string& text, const std::string& marker, char stop) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        return "<missing " + marker + ">";
    }
    const std::size_t begin = at + marker.size();
    return text.substr(begin, text.find(stop, begin) - begin);
}

TEST(SendTextMessage, SendsTheTextAsValidJsonThenSyncsOnce) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer("{\n\"BaseResponse\": {\n\"Ret\": 0,\n\"ErrMsg\": \"\"\n}\n}");
    s.fake->Answer(kSyncAnswer3);
    ASSERT_EQ(SendTextMessage(s.session, s.session.CurrentLogin(), "@you", "他说\"你好\"\r\nC:\\路径\t!"), 1);

    ASSERT_EQ(s.fake->requests.size(), 2u);
    const RecordedRequest& send = s.fake->requests[0];
    EXPECT_EQ(send.host, "localhost:18442");
    EXPECT_EQ(send.headers, SendHeaders("@you"));
    EXPECT_EQ(send.path.rfind("/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=sid1&r=", 0), 0u);
    EXPECT_EQ(After(send.body, "\"Content\":\"", ','), u8"他说\\\"你好\\\"\\r\\nC:\\\\路径\\t!\"");
    const std::string stamp = send.path.substr(send.path.find("&r=") + 3);
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(After(send.body, "\"ClientMsgId\":", ','), stamp);
    EXPECT_EQ(After(send.body, "\"LocalID\":", '}'), stamp);
    EXPECT_NE(send.body.find("\"FromUserName\":\"@me\",\"ToUserName\":\"@you\",\"Type\":1,"), std::string::npos);

    const RecordedRequest& sync = s.fake->requests[1];
    EXPECT_EQ(sync.headers, SyncHeaders());
    EXPECT_EQ(sync.path.rfind("/cgi-bin/mmwebwx-bin/webwxsync?sid=sid1&r=", 0), 0u);
    EXPECT_NE(sync.body.find("\"Count\":3,\"List\":[{\"Key\":1,\"Val\":1},{\"Key\":2,\"Val\":2},{\"Key\":3,\"Val\":3}]"),
              std::string::npos);
    EXPECT_EQ(s.session.ReadSyncKeys().Val("3"), "103");
}

TEST(SendTextMessage, RefusalsAndFailuresGiveZeroAndKeepTheKeys) {
    struct Case {
        const char* name;
        std::string recipient;
        std::vector<ScriptedAnswer> answers;
        int result;
        std::size_t requests;
        std::string key1;
    };
    const Case cases[] = {
        {"answer without Ret 0", "@you", {{true, "{\"Ret\": 1}"}}, 0, 1, "1"},
        {"send cannot be made", "@you", {{false, ""}}, 0, 1, "1"},
        {"recipient with LF", "@you\nX-Evil:1", {}, 0, 0, "1"},
        {"recipient with CR", "@you\r", {}, 0, 0, "1"},
        {"sync after the send cannot be made", "@you", {{true, "\"Ret\": 0"}, {false, ""}}, 1, 2, "1"},
    };
    for (const Case& c : cases) {
        FakeSession s;
        LogIn(s.session);
        s.fake->script.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(SendTextMessage(s.session, s.session.CurrentLogin(), c.recipient, "hi"), c.result) << c.name;
        EXPECT_EQ(s.fake->requests.size(), c.requests) << c.name;
        EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), c.key1) << c.name;
    }
}

TEST(SyncMessages, YieldsEveryMessageInOrderAndAdvancesTheKeys) {
    FakeSession s;
    LogIn(s.session);
    // The first message carries a nested object with a "Content" of its own,
    // after its text; the others must still get their own values.
    const std::string nested = "{\n\"MsgId\": \"2\",\n\"FromUserName\": \"@b\",\n\"MsgType\": 49,\n"
                               "\"Content\": \"line\\nnext \\\"q\\\"\",\n"
                               "\"RecommendInfo\": {\n\"UserName\": \"\",\n\"Content\": \"\",\n\"Sex\": 0\n}\n}";
    s.fake->Answer(SyncAnswer(SyncMessage("1", "@a", u8"你好") + ",\n" + nested + ",\n" + SyncMessage("3", "@a", "", "x"),
                              101, 102, 103));
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(SyncMessages(s.session, messages));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].msgId, "1");
    EXPECT_EQ(messages[0].fromUserName, "@a");
    EXPECT_EQ(messages[0].msgType, 1);
    EXPECT_EQ(messages[0].content, "你好");
    EXPECT_EQ(messages[1].fromUserName, "@b");
    EXPECT_EQ(messages[1].msgType, 49);
    EXPECT_EQ(messages[1].content, "line\r\nnext \"q\"");
    EXPECT_EQ(messages[2].msgType, 0);
    EXPECT_EQ(messages[2].content, "");
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "101");
    EXPECT_EQ(s.fake->requests[0].headers, SyncHeaders());
}

TEST(SendTextMessage, MessagesOfTheFollowUpSyncAreHandedOn) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer("{\n\"BaseResponse\": {\n\"Ret\": 0,\n\"ErrMsg\": \"\"\n}\n}");
    s.fake->Answer(SyncAnswer(SyncMessage("9", "@you", "reply"), 101, 102, 103));
    std::vector<SyncedMessage> arrived;
    const auto collect = [&](const SyncedMessage& m) { arrived.push_back(m); };
    ASSERT_EQ(SendTextMessage(s.session, s.session.CurrentLogin(), "@you", "hi", collect), 1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].fromUserName, "@you");
    EXPECT_EQ(arrived[0].content, "reply");
}

TEST(SendTextMessage, FollowUpIsLeftOutWhileAnotherSyncCycleRuns) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer("{\"Ret\": 0}");
    std::lock_guard<std::mutex> running(s.session.syncCycleLock);
    EXPECT_EQ(SendTextMessage(s.session, s.session.CurrentLogin(), "@you", "hi"), 1);
    EXPECT_EQ(s.fake->requests.size(), 1u);
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "1");
}

// The service sees each send's follow-up sync as one of the loop's: the
// sync check's budget counts it (the send itself it leaves alone).
TEST(SendTextMessage, FollowUpSyncsCountInThePollBudget) {
    FakeSession s;
    LogIn(s.session);
    const auto sendFour = [&] {
        for (int i = 0; i < 4; ++i) {
            s.fake->Answer("{\"Ret\": 0}");
            s.fake->Answer(SyncAnswer("", 101 + i, 102, 103));
            ASSERT_EQ(SendTextMessage(s.session, s.session.CurrentLogin(), "@you", "hi"), 1);
        }
    };
    sendFour();
    EXPECT_EQ(s.session.pollBudget.WaitBeforeStart(std::chrono::steady_clock::now()).count(), 0);
    sendFour();
    EXPECT_GT(s.session.pollBudget.WaitBeforeStart(std::chrono::steady_clock::now()).count(), 0);
}

// The service ends the session while a send is on its way and the user logs
// in again (the window thread rewrites the session's strings and keys): the
// send still names the login it began in, and neither it nor its follow-up
// sync moves the new login's keys; what the old login's sync brought is
// handed on all the same: the service has handed it over.
TEST(SendTextMessage, ASendOutlivingItsLoginNamesItAndLeavesTheNextLoginAlone) {
    const struct Case {
        const char* name;
        const char* endsDuring;  // the request during which the new login begins
        std::size_t requests;
        std::size_t handedOn;
    } cases[] = {
        {"during the send", "webwxsendmsg", 1, 0},         // no follow-up for an ended login
        {"during the follow-up sync", "webwxsync", 2, 1},  // its keys are not taken
    };
    for (const Case& c : cases) {
        FakeSession s;
        LogIn(s.session);
        const LoginIdentity login = s.session.CurrentLogin();
        s.fake->observe = [&](const RecordedRequest& r) {
            if (r.path.find(c.endsDuring) != std::string::npos) {
                s.session.EndLogin();
                s.session.uin = "9000";
                s.session.sid = "sid2";
                s.session.userName = "@new";
                s.session.BeginLogin(NumberedKeys({"7", "8", "9"}));
            }
        };
        s.fake->Answer("{\n\"BaseResponse\": {\n\"Ret\": 0,\n\"ErrMsg\": \"\"\n}\n}");
        s.fake->Answer(SyncAnswer(SyncMessage("5", "@you", "old"), 101, 102, 103));
        std::vector<SyncedMessage> arrived;
        const auto collect = [&](const SyncedMessage& m) { arrived.push_back(m); };
        EXPECT_EQ(SendTextMessage(s.session, login, "@you", "hi", collect), 1) << c.name;
        ASSERT_EQ(s.fake->requests.size(), c.requests) << c.name;
        for (const RecordedRequest& r : s.fake->requests) {
            EXPECT_NE(r.path.find("sid=sid1&"), std::string::npos) << c.name << ": " << r.path;
            EXPECT_NE(r.body.find("\"Uin\":2183,\"Sid\":\"sid1\""), std::string::npos) << c.name << ": " << r.body;
        }
        EXPECT_NE(s.fake->requests[0].body.find("\"FromUserName\":\"@me\""), std::string::npos) << c.name;
        const SyncKeys keys = s.session.ReadSyncKeys();
        EXPECT_EQ(keys.Val("1") + keys.Val("2") + keys.Val("3"), "789") << c.name;
        EXPECT_EQ(arrived.size(), c.handedOn) << c.name;
        // The new login's own cycles go on.
        s.fake->observe = nullptr;
        s.fake->script.clear();
        s.fake->Answer(SyncAnswer(SyncMessage("6", "@you", "new"), 11, 12, 13));
        std::vector<SyncedMessage> messages;
        ASSERT_TRUE(SyncMessages(s.session, messages)) << c.name;
        EXPECT_NE(s.fake->requests.back().body.find("\"Uin\":9000,\"Sid\":\"sid2\""), std::string::npos) << c.name;
        EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "11") << c.name;
    }
}

TEST(SyncMessages, NoMessageAndFailure) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer(SyncAnswer("", 9, 8, 7));
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(SyncMessages(s.session, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.session.ReadSyncKeys().Val("2"), "8");

    s.fake->Fail();
    EXPECT_FALSE(SyncMessages(s.session, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "9");
}

}  // namespace
