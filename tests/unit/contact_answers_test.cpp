// The contacts of batch answers and sync answers, and the requests about
// contacts: the user names asked for, 50 a request, and the read state.
// u8 literals are the service's UTF-8; narrow ones the program's GB18030.
#include "service/contact_requests.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "service/header_sets.h"
#include "service/sync_cycle.h"
#include "sync_answers.h"

namespace {

const std::string kRecordA = u8"{\"Uin\": 0, \"UserName\": \"@a1\", \"NickName\": \"阿\\u660e\", \"RemarkName\": \"\", "
                             u8"\"AttrStatus\": 33657, \"Sex\": 1, \"VerifyFlag\": 0, \"Province\": \"广东\", "
                             u8"\"City\": \"深圳\", \"MemberList\": [{\"UserName\": \"@inner\"}]}";
const std::string kRecordB = u8"{\n\"UserName\": \"@b2\",\n\"NickName\": \"公众号\",\n\"VerifyFlag\": 24\n}";

std::string Batch(const std::string& count, const std::string& list, const std::string& ret = "0") {
    return "{\"BaseResponse\": {\"Ret\": " + ret + ", \"ErrMsg\": \"\"}, \"Count\": " + count +
           ", \"ContactList\": [" + list + "]}";
}

TEST(BatchContactAnswer, TakesOnlyAWholeAnswer) {
    std::vector<ContactRecord> read;
    ASSERT_TRUE(ReadBatchContactAnswer(Batch("2", kRecordA + "," + kRecordB), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].userName, "@a1");  // the record's own, not a member's
    EXPECT_EQ(read[0].nickName, "阿明");
    EXPECT_EQ(read[0].attrStatus, "33657");
    EXPECT_EQ(read[0].province, "广东");
    EXPECT_FALSE(read[0].IsOfficialAccount());
    EXPECT_TRUE(read[1].IsOfficialAccount());

    const std::string whole = Batch("2", kRecordA + "," + kRecordB);
    struct Case {
        const char* what;
        std::string answer;
    };
    const Case refused[] = {
        {"Ret not 0", Batch("2", kRecordA + "," + kRecordB, "1")},
        {"a count that does not agree", Batch("3", kRecordA + "," + kRecordB)},
        {"a record without a user name", Batch("1", "{\"NickName\": \"x\"}")},
        {"an error page", "<html>error</html>"},
        {"nothing", ""},
    };
    for (const Case& c : refused) {
        std::vector<ContactRecord> none;
        EXPECT_FALSE(ReadBatchContactAnswer(c.answer, none)) << c.what;
        EXPECT_TRUE(none.empty()) << c.what;
    }
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<ContactRecord> none;
        EXPECT_FALSE(ReadBatchContactAnswer(whole.substr(0, cut), none)) << cut;
    }
}

TEST(ContactChanges, ModifiedDeletedAndTheOwnProfileOfASyncAnswer) {
    const std::string answer = "{\"BaseResponse\": {\"Ret\": 0}, \"AddMsgCount\": 3, \"AddMsgList\": ["
                               "{\"MsgId\": \"1\", \"FromUserName\": \"@stranger\", \"MsgType\": 1, \"Content\": \"hi\"}, "
                               "{\"FromUserName\": \"@me\", \"MsgType\": 51, \"StatusNotifyCode\": 2, "
                               "\"StatusNotifyUserName\": \"@a1\"}, "
                               "{\"FromUserName\": \"@me\", \"MsgType\": 51, \"StatusNotifyCode\": 4, "
                               "\"StatusNotifyUserName\": \"@x,@y\"}], "
                               "\"ModContactCount\": 1, \"ModContactList\": [" + kRecordA +
                               "], \"DelContactCount\": 1, \"DelContactList\": [{\"UserName\": \"@gone\", "
                               "\"ContactFlag\": 0}], \"Profile\": {\"BitFlag\": 190, \"UserName\": {\"Buff\": "
                               "\"@me\"}, \"NickName\": {\"Buff\": \"" + std::string(u8"新名字") +
                               "\"}, \"Signature\": \"" + std::string(u8"新签名") + "\"}}";
    ContactChanges changes;
    ASSERT_TRUE(ReadContactChanges(answer, changes));
    ASSERT_EQ(changes.modified.size(), 1u);
    EXPECT_EQ(changes.modified[0].userName, "@a1");
    EXPECT_EQ(changes.deleted, std::vector<std::string>{"@gone"});
    EXPECT_EQ(changes.ownNickName, "新名字");
    EXPECT_EQ(changes.ownSignature, "新签名");
    EXPECT_EQ(changes.senders, (std::vector<std::string>{"@stranger", "@me", "@me"}));
    EXPECT_EQ(changes.readOnPhone, std::vector<std::string>{"@a1"});  // code 4 lists recent chats, read or not

    // An answer of messages only changes nothing; an empty profile neither.
    ContactChanges none;
    ASSERT_TRUE(ReadContactChanges("{\"AddMsgList\": [], \"Profile\": {\"BitFlag\": 0, \"NickName\": {\"Buff\": "
                                   "\"\"}, \"Signature\": \"\"}}", none));
    EXPECT_TRUE(none.modified.empty() && none.deleted.empty() && none.ownNickName.empty() && none.ownSignature.empty());

    for (std::size_t cut = 0; cut + 1 < answer.size(); ++cut) {
        ContactChanges kept;
        EXPECT_FALSE(ReadContactChanges(answer.substr(0, cut), kept)) << cut;
        EXPECT_TRUE(kept.modified.empty() && kept.deleted.empty()) << cut;
    }
}

TEST(ContactRequests, BatchAndStatusNotifyTexts) {
    LoginIdentity login;
    login.uin = "2183";
    login.sid = "S\"1";
    login.userName = "@me";
    EXPECT_EQ(BatchContactPath("17000000005123"),
              "/cgi-bin/mmwebwx-bin/webwxbatchgetcontact?type=ex&r=17000000005123&lang=zh_CN");
    EXPECT_EQ(BatchContactBody(login, {{"@a"}, {"@@g\"x"}, {"@m", "@@e1"}}),
              "{\"BaseRequest\":{\"Uin\":2183,\"Sid\":\"S\\\"1\",\"DeviceID\":\"e829323553833479\"},\"Count\":3,"
              "\"List\":[{\"UserName\":\"@a\",\"EncryChatRoomId\":\"\"},{\"UserName\":\"@@g\\\"x\","
              "\"EncryChatRoomId\":\"\"},{\"UserName\":\"@m\",\"EncryChatRoomId\":\"@@e1\"}]}");
    EXPECT_EQ(StatusNotifyPath("a+b/c=="), "/cgi-bin/mmwebwx-bin/webwxstatusnotify?lang=zh_CN&pass_ticket=a+b/c==");
    EXPECT_EQ(StatusNotifyPath("x&y z"), "/cgi-bin/mmwebwx-bin/webwxstatusnotify?lang=zh_CN&pass_ticket=x%26y%20z");
    EXPECT_EQ(StatusNotifyBody(login, kStatusInitialised, "@me", "1700"),
              "{\"BaseRequest\":{\"Uin\":2183,\"Sid\":\"S\\\"1\",\"DeviceID\":\"e829323553833479\"},\"Code\":3,"
              "\"FromUserName\":\"@me\",\"ToUserName\":\"@me\",\"ClientMsgId\":1700}");
    EXPECT_NE(StatusNotifyBody(login, kStatusRead, "@friend", "1").find("\"Code\":1,\"FromUserName\":\"@me\","
                                                                         "\"ToUserName\":\"@friend\""),
              std::string::npos);
}

TEST(ContactRequests, ALoginWithoutAPassTicketTellsNothing) {
    FakeSession s;
    LoginIdentity login;
    login.uin = "1";
    login.sid = "s";
    login.userName = "@me";
    EXPECT_FALSE(NotifyStatus(s.session, login, kStatusInitialised, "@me"));
    EXPECT_TRUE(s.fake->requests.empty());
    login.passTicket = "pt";
    s.fake->Answer("{\"BaseResponse\": {\"Ret\": 0, \"ErrMsg\": \"\"}, \"MsgID\": \"1\"}");
    EXPECT_TRUE(NotifyStatus(s.session, login, kStatusRead, "@friend"));
    ASSERT_EQ(s.fake->requests.size(), 1u);
    EXPECT_EQ(s.fake->requests[0].path, StatusNotifyPath("pt"));
}

TEST(ContactRequests, AskFiftyNamesARequestAndKeepWhatCameWhenOneFails) {
    FakeSession s;
    LoginIdentity login;
    login.uin = "1";
    login.sid = "s";
    std::vector<BatchName> names;
    for (int i = 0; i < 120; ++i) names.push_back("@u" + std::to_string(i));
    const auto answerFor = [](const std::string& name) {
        return Batch("1", "{\"UserName\": \"" + name + "\", \"NickName\": \"n\"}");
    };
    s.fake->Answer(answerFor("@u0"));
    s.fake->Fail();
    s.fake->Answer(answerFor("@u100"));
    std::vector<ContactRecord> contacts;
    EXPECT_FALSE(FetchContacts(s.session, login, names, contacts));
    ASSERT_EQ(s.fake->requests.size(), 3u);
    EXPECT_NE(s.fake->requests[0].body.find("\"Count\":50,"), std::string::npos);
    EXPECT_NE(s.fake->requests[1].body.find("\"@u50\""), std::string::npos);
    EXPECT_NE(s.fake->requests[2].body.find("\"Count\":20,"), std::string::npos);
    EXPECT_EQ(s.fake->requests[2].body.find("\"@u99\""), std::string::npos);
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[1].userName, "@u100");

    s.fake->Answer(answerFor("@u7"));
    std::vector<ContactRecord> one;
    EXPECT_TRUE(FetchContacts(s.session, login, {{"@u7"}}, one));
    EXPECT_EQ(one.size(), 1u);
}

// What a sync answer says of the contacts reaches the hook before its
// messages are handed on, and only from an answer that is whole.
TEST(SyncCycle, TheContactNewsOfAWholeAnswerComeBeforeItsMessages) {
    FakeSession s;
    s.session.sid = "sid1";
    s.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
    std::vector<std::string> events;
    s.session.syncAnswerTaken = [&](const LoginIdentity& login, const std::string& answer) {
        ContactChanges changes;
        ASSERT_TRUE(ReadContactChanges(answer, changes));
        events.push_back("news of " + changes.senders.at(0) + " in login " + std::to_string(login.login));
    };
    const auto deliver = [&](const SyncedMessage& m) { events.push_back("message " + m.content); };
    s.fake->Answer(SyncAnswer(SyncMessage("1", "@new", "hi"), 4, 5, 6));
    s.fake->Answer(SyncAnswer(SyncMessage("2", "@new", "refused"), 7, 8, 9, 1101));
    const LoginIdentity login = s.session.CurrentLogin();
    EXPECT_EQ(RunSyncCycle(s.session, login, SyncHeaders(), deliver), SyncOutcome::Done);
    EXPECT_NE(RunSyncCycle(s.session, login, SyncHeaders(), deliver), SyncOutcome::Done);
    EXPECT_EQ(events, (std::vector<std::string>{"news of @new in login " + std::to_string(login.login), "message hi"}));
}

}  // namespace
