// Sending and syncing over the fake transport. Narrow literals are GBK.
#include "protocol/messaging.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "protocol/header_sets.h"

namespace {

const std::string kSyncAnswer3 = "{\n\"SyncKey\": {\n\"List\": [{\n\"Key\": 1,\n\"Val\": 101\n}, {\n\"Key\": 2,\n"
                                 "\"Val\": 102\n}, {\n\"Key\": 3,\n\"Val\": 103\n}]\n}\n}\n";

void LogIn(CWebSession& s) {
    s.uin = "2183";
    s.sid = "sid1";
    s.userName = "@me";
    s.StoreSyncKeys({"1", "2", "3"});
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
    ASSERT_EQ(SendTextMessage(s.session, "@you", "他说\"你好\"\r\nC:\\路径\t!"), 1);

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
    EXPECT_NE(sync.body.find("{\"Key\":1,\"Val\":1},{\"Key\":2,\"Val\":2},{\"Key\":3,\"Val\":3}"), std::string::npos);
    EXPECT_EQ(s.session.ReadSyncKeys().key3, "103");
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
        EXPECT_EQ(SendTextMessage(s.session, c.recipient, "hi"), c.result) << c.name;
        EXPECT_EQ(s.fake->requests.size(), c.requests) << c.name;
        EXPECT_EQ(s.session.ReadSyncKeys().key1, c.key1) << c.name;
    }
}

std::string Message(const std::string& from, const std::string& type, const std::string& content) {
    return "{\n\"MsgId\": \"1\",\n\"FromUserName\": \"" + from + "\",\n\"ToUserName\": \"@me\",\n\"MsgType\": " + type +
           ",\n\"Content\": \"" + content + "\",\n\"Status\": 3\n}";
}

TEST(SyncMessages, YieldsEveryMessageInOrderAndAdvancesTheKeys) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer("{\n\"AddMsgCount\": 3,\n\"AddMsgList\": [" + Message("@a", "1", u8"你好") + ", " +
                   Message("@b", "49", "line\\nnext \\\"q\\\"") + ", " + Message("@a", "x", "") + "],\n" + kSyncAnswer3);
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(SyncMessages(s.session, messages));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].fromUserName, "@a");
    EXPECT_EQ(messages[0].msgType, 1);
    EXPECT_EQ(messages[0].content, "你好");
    EXPECT_EQ(messages[1].fromUserName, "@b");
    EXPECT_EQ(messages[1].msgType, 49);
    EXPECT_EQ(messages[1].content, "line\r\nnext \"q\"");
    EXPECT_EQ(messages[2].msgType, 0);
    EXPECT_EQ(messages[2].content, "");
    EXPECT_EQ(s.session.ReadSyncKeys().key1, "101");
    EXPECT_EQ(s.fake->requests[0].headers, SyncHeaders());
}

TEST(SyncMessages, OneMessageKeysSearchedFromTheStartEachOnItsOwn) {
    FakeSession s;
    LogIn(s.session);
    // Type and text come before the sender: each key is found on its own.
    s.fake->Answer("\"MsgType\": 1,\n\"Content\": \"hi\",\n\"FromUserName\": \"@z\",\n");
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(SyncMessages(s.session, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].fromUserName, "@z");
    EXPECT_EQ(messages[0].msgType, 1);
    EXPECT_EQ(messages[0].content, "hi");
}

TEST(SyncMessages, NestedContentKeysDoNotShiftLaterMessages) {
    FakeSession s;
    LogIn(s.session);
    // The first message carries a nested object with a "Content" of its own,
    // after its text; the second message must still get its own text.
    const std::string first = "{\n\"FromUserName\": \"@a\",\n\"MsgType\": 1,\n\"Content\": \"one\",\n"
                              "\"RecommendInfo\": {\n\"UserName\": \"\",\n\"Content\": \"\",\n\"Sex\": 0\n}\n}";
    s.fake->Answer("{\n\"AddMsgList\": [" + first + ", " + Message("@b", "1", "two") + "],\n" + kSyncAnswer3);
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(SyncMessages(s.session, messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].content, "one");
    EXPECT_EQ(messages[1].fromUserName, "@b");
    EXPECT_EQ(messages[1].content, "two");
}

TEST(SendTextMessage, MessagesOfTheFollowUpSyncAreHandedBack) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer("{\n\"BaseResponse\": {\n\"Ret\": 0,\n\"ErrMsg\": \"\"\n}\n}");
    s.fake->Answer("{\n\"AddMsgCount\": 1,\n\"AddMsgList\": [" + Message("@you", "1", "reply") + "],\n" +
                   kSyncAnswer3);
    std::vector<SyncedMessage> arrived;
    ASSERT_EQ(SendTextMessage(s.session, "@you", "hi", &arrived), 1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].fromUserName, "@you");
    EXPECT_EQ(arrived[0].content, "reply");
}

TEST(SyncMessages, NoMessageAndFailure) {
    FakeSession s;
    LogIn(s.session);
    s.fake->Answer("{\"AddMsgCount\": 0, \"AddMsgList\": []}\n\"Val\": 9\n");
    std::vector<SyncedMessage> messages;
    ASSERT_TRUE(SyncMessages(s.session, messages));
    EXPECT_TRUE(messages.empty());
    // Fewer than three values change only the keys they reach.
    EXPECT_EQ(s.session.ReadSyncKeys().key1, "9");
    EXPECT_EQ(s.session.ReadSyncKeys().key2, "2");

    s.fake->Fail();
    EXPECT_FALSE(SyncMessages(s.session, messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.session.ReadSyncKeys().key1, "9");
}

TEST(UpdateSyncKeys, FourValuesGiveTheFirstThree) {
    FakeSession s;
    UpdateSyncKeys(s.session, "\"Val\": 1\n\"Val\": 2\n\"Val\": 3\n\"Val\": 4\n");
    const SyncKeys keys = s.session.ReadSyncKeys();
    EXPECT_EQ(keys.key1 + keys.key2 + keys.key3, "123");
    s.session.StoreSyncKey(2, "x");
    s.session.StoreSyncKey(4, "y");
    EXPECT_EQ(s.session.ReadSyncKeys().key2, "x");
    EXPECT_EQ(s.session.ReadSyncKeys().key3, "3");
}

}  // namespace
