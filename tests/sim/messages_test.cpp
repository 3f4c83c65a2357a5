// Sync keys, the message queue, the sync check and the send, as the
// program's loop uses them.
#include <algorithm>

#include "service/messaging.h"
#include "service/sync_answer.h"
#include "service/value_scan.h"
#include "tests/sim/core_text.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

// Fatal assertions can't be used in a function that returns a value, so a failed read is reported
// here and the caller goes on with the keys as they are.
SyncKeys KeysOf(const std::string& answer) {
  SyncKeys keys;
  EXPECT_TRUE(ReadSyncKeys(answer, keys)) << answer;
  return keys;
}

std::vector<SyncedMessage> MessagesOf(const std::string& answer) {
  SyncedAnswer read;
  EXPECT_EQ(ReadSyncAnswer(answer, read), SyncAnswerKind::Whole) << answer;
  return read.messages;
}

using Clock = std::chrono::steady_clock;

// The helpers send what the program sends, but take the sync keys as an argument and do not
// remember them. A test can therefore repeat old keys on purpose, which most of the cases below
// rest on.
class MessagesTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(LogIn().empty());
    // Read once after the login and not refreshed, so a test that shrinks the account still has
    // the user names of the contacts that were removed.
    contacts_ = Control("/api/contacts")["contacts"];
  }
  Answer Sync(const nlohmann::json &keys) {
    return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=17975921995067", SyncBody(keys));
  }
  Answer SyncCheck(const nlohmann::json &keys) {
    return Post(ports().push, SyncCheckPath(keys), SyncCheckBody(keys));
  }
  // The content is pasted between quotes as it is, so the caller must already have escaped it for
  // JSON.
  Answer Send(const std::string &to, const std::string &escapedContent) {
    return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid_ + "&r=1797592199567",
                "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ +
                    "\",\"DeviceID\":\"e829323553833479\"},\"Msg\":{\"FromUserName\":\"" +
                    Control("/api/state")["userName"].get<std::string>() + "\",\"ToUserName\":\"" + to +
                    "\",\"Type\":1,\"Content\":\"" + escapedContent +
                    "\",\"ClientMsgId\":1797592199567,\"LocalID\":1797592199567}}");
  }
  std::string UserName(size_t i) { return contacts_[i]["userName"]; }
  nlohmann::json contacts_;
};

TEST_F(MessagesTest, EverySyncWithTheCurrentKeysMovesThemOn) {
  nlohmann::json keys = State()["syncKeys"];
  for (int round = 0; round < 3; ++round) {
    const Answer answer = Sync(keys);
    EXPECT_NE(answer.body.find("\"Ret\": 0"), std::string::npos);
    SyncKeys held;
    ASSERT_TRUE(ReadSyncKeys(answer.body, held));
    const std::string vals[] = {held.Val("1"), held.Val("2"), held.Val("3")};
    const nlohmann::json next = State()["syncKeys"];
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(vals[i], next[i]["Val"].dump());
      EXPECT_GT(next[i]["Val"].get<uint64_t>(), keys[i]["Val"].get<uint64_t>());
    }
    keys = next;
  }
}

TEST_F(MessagesTest, QueuedBatchIsDeliveredOnceInOrderAndStaleKeysGetNothingInOnceMode) {
  ASSERT_EQ(Control("/api/sync-mode", {{"mode", "once"}})["ok"], true);
  const nlohmann::json keys = State()["syncKeys"];
  const std::string text = u8"你好，\"引号\" \\ 反斜杠\n第二行 😀";
  ASSERT_EQ(Control("/api/messages", {{"messages", {{{"from", UserName(1)}, {"content", text}},
                                                    {{"fromUin", contacts_[2]["uin"]}, {"content", "two"}},
                                                    {{"from", UserName(1)}, {"content", "three"}}}}})["ok"],
            true);
  EXPECT_EQ(State()["queued"], 3);

  const Answer first = Sync(keys);
  EXPECT_NE(first.body.find("\"AddMsgCount\": 3,"), std::string::npos);
  const auto messages = MessagesOf(first.body);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].fromUserName, UserName(1));
  EXPECT_EQ(messages[0].msgType, 1);
  // Received line breaks become CR LF; the emoji keeps its four-byte form.
  EXPECT_EQ(messages[0].content, Local(u8"你好，\"引号\" \\ 反斜杠\r\n第二行 😀"));
  EXPECT_EQ(messages[1].fromUserName, UserName(2));
  EXPECT_EQ(messages[1].content, "two");
  EXPECT_EQ(messages[2].content, "three");
  // The sync keys follow every message: no message text can fake a "Val": line.
  EXPECT_LT(first.body.rfind("\"FromUserName\":"), first.body.find("\"Val\": "));

  // The same (now stale) keys again: no message twice, and the current keys.
  const Answer stale = Sync(keys);
  EXPECT_NE(stale.body.find("\"AddMsgCount\": 0,"), std::string::npos);
  EXPECT_TRUE(MessagesOf(stale.body).empty());
  EXPECT_EQ(KeysOf(stale.body).Val("1"), State()["syncKeys"][0]["Val"].dump());
  EXPECT_EQ(KeysOf(stale.body).Val("3"), KeysOf(first.body).Val("3"));
  // And the current keys: nothing left either.
  EXPECT_TRUE(MessagesOf(Sync(State()["syncKeys"]).body).empty());
}

// The service's way, and vesk-sim's by default: the same keys bring the same
// messages again until the client moves on with the keys it was given.
TEST_F(MessagesTest, ByKeyTheSameKeysGetTheSameMessagesUntilTheKeysMove) {
  ASSERT_EQ(Control("/api/sync-mode", {{"mode", "by-key"}})["ok"], true);  // this fixture's service may be in once mode
  const nlohmann::json keys0 = State()["syncKeys"];
  Control("/api/messages", {{"messages", {{{"from", UserName(1)}, {"content", "a"}},
                                          {{"from", UserName(2)}, {"content", "b"}}}}});
  const Answer first = Sync(keys0);
  const Answer again = Sync(keys0);
  ASSERT_EQ(MessagesOf(first.body).size(), 2u);
  ASSERT_EQ(MessagesOf(again.body).size(), 2u);
  EXPECT_EQ(MessagesOf(again.body)[1].msgId, MessagesOf(first.body)[1].msgId);
  EXPECT_NE(KeysOf(again.body).Val("1"), KeysOf(first.body).Val("1")) << "every sync moves the keys on";
  // Each answer's keys stand where the log stood: nothing more for them.
  EXPECT_NE(SyncCheck(keys0).body.find("\"selector\":\"6\""), std::string::npos);
  const nlohmann::json keys2 = State()["syncKeys"];
  EXPECT_TRUE(MessagesOf(Sync(keys2).body).empty());
  Control("/api/messages", {{"from", UserName(3)}, {"content", "c"}});
  const std::vector<SyncedMessage> later = MessagesOf(Sync(keys2).body);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].content, "c");
}

// A capped answer says ContinueFlag 1 while more waits, in both modes; the
// news stays news until the last part is taken.
TEST_F(MessagesTest, ACappedSyncAnswerCarriesContinueFlagUntilTheRestIsTaken) {
  Control("/api/sync-batch", {{"max", 2}});
  for (const char *mode : {"by-key", "once"}) {
    SCOPED_TRACE(mode);
    Control("/api/sync-mode", {{"mode", mode}});
    ASSERT_FALSE(LogIn().empty());  // a session with nothing waiting
    Control("/api/messages", {{"messages", {{{"from", UserName(1)}, {"content", "1"}}, {{"from", UserName(1)}, {"content", "2"}},
                                            {{"from", UserName(2)}, {"content", "3"}}, {{"from", UserName(2)}, {"content", "4"}},
                                            {{"from", UserName(3)}, {"content", "5"}}}}});
    std::vector<std::string> got;
    for (const char *flag : {"\"ContinueFlag\": 1,", "\"ContinueFlag\": 1,", "\"ContinueFlag\": 0,"}) {
      EXPECT_NE(SyncCheck(State()["syncKeys"]).body.find("\"selector\":\"6\""), std::string::npos);
      const Answer answer = Sync(State()["syncKeys"]);
      EXPECT_NE(answer.body.find(flag), std::string::npos) << answer.body;
      for (const SyncedMessage &m : MessagesOf(answer.body)) got.push_back(m.content);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(State()["queued"], 0);
  }
}

TEST_F(MessagesTest, SyncCheckReportsNewsAtOnceAndOtherwiseHoldsTheWholePoll) {
  const nlohmann::json keys = State()["syncKeys"];
  auto start = Clock::now();
  const Answer quiet = SyncCheck(keys);
  // The whole body is compared because a quiet poll ends with a normal answer: retcode 0 says the
  // session lives, selector 0 that there is nothing to fetch.
  EXPECT_EQ(quiet.body, "window.synccheck={\"retcode\":\"0\",\"selector\":\"0\"}");
  EXPECT_GE(Elapsed(start).count(), kHoldMs - 50);
  EXPECT_LT(Elapsed(start).count(), kHoldMs + 1500);

  start = Clock::now();
  // The message comes while the poll is held, so the answer depends on the poll being woken and
  // not on a check at its start.
  std::thread phone([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Control("/api/messages", {{"from", UserName(0)}, {"content", "hi"}});
  });
  const Answer news = SyncCheck(keys);
  phone.join();
  EXPECT_EQ(news.body, "window.synccheck={\"retcode\":\"0\",\"selector\":\"6\"}");
  EXPECT_LT(Elapsed(start).count(), kHoldMs - 300);
  // News stays news until a sync takes it.
  EXPECT_NE(SyncCheck(keys).body.find("\"selector\":\"6\""), std::string::npos);
  // The sync takes the message and moves the keys. The check after it uses the new keys and sits
  // through a full hold, because nothing is left to report.
  Sync(keys);
  EXPECT_NE(SyncCheck(State()["syncKeys"]).body.find("\"selector\":\"0\""), std::string::npos);
}

TEST_F(MessagesTest, SentTextArrivesDecodedExactly) {
  // What the program writes for: 你"好\ CR LF tab and an emoji as a surrogate pair.
  const Answer answer = Send(UserName(3), "\\u4f60\\\"\\u597d\\\\\\r\\n\\t\\ud83d\\ude00 plain");
  EXPECT_NE(answer.body.find("\"Ret\": 0"), std::string::npos) << answer.body;
  const nlohmann::json sent = Control("/api/sent")["sent"];
  // Fatal, because back() on an empty array is undefined.
  ASSERT_FALSE(sent.empty());
  const nlohmann::json last = sent.back();
  EXPECT_EQ(last["to"], UserName(3));
  EXPECT_EQ(last["content"], u8"你\"好\\\r\n\t😀 plain");
  // The ids go out as JSON numbers and are recorded as text.
  EXPECT_EQ(last["clientMsgId"], "1797592199567");
  EXPECT_EQ(last["localId"], "1797592199567");
  EXPECT_EQ(last["accepted"], true);
}

TEST_F(MessagesTest, MalformedBodiesAreRefusedWithoutEndingTheSession) {
  // The record of sends may hold those of earlier tests, so the size is compared with this one and
  // not with zero.
  const size_t sentBefore = Control("/api/sent")["sent"].size();
  // An unescaped quote inside Content: not JSON.
  const std::string body = "{\"BaseRequest\":{\"Sid\":\"" + sid_ + "\"},\"Msg\":{\"Content\":\"a\"b\"}}";
  for (const char *path : {"webwxsendmsg", "webwxsync"}) {
    SCOPED_TRACE(path);
    // The sid in the address is valid, so the refusal comes from the body and not from a lost
    // session.
    const Answer answer = Post(ports().web, std::string("/cgi-bin/mmwebwx-bin/") + path + "?sid=" + sid_ + "&r=1", body);
    EXPECT_NE(answer.body.find("\"Ret\": -1"), std::string::npos) << answer.body;
    EXPECT_EQ(Control("/api/requests")["requests"].back()["body"], body) << "kept for inspection";
  }
  // A send that could not be parsed is missing from the sends, although the request record keeps
  // its body. A refused but readable send is recorded, as the next test shows.
  EXPECT_EQ(Control("/api/sent")["sent"].size(), sentBefore);
  EXPECT_TRUE(State()["loggedIn"].get<bool>());
}

TEST_F(MessagesTest, RefusedSendsAnswerWithoutRetZeroAndAreStillRecorded) {
  // The refusal is spent by the first send, so the second goes through without any clearing.
  Control("/api/refuse-sends", {{"count", 1}});
  const Answer refused = Send(UserName(0), "first");
  EXPECT_EQ(refused.body.find("\"Ret\": 0"), std::string::npos) << refused.body;
  EXPECT_NE(Send(UserName(0), "second").body.find("\"Ret\": 0"), std::string::npos) << "count 1 refuses one send";
  // A contact the account no longer has (its user name was handed out).
  Control("/api/account", {{"contacts", 10}});
  // The index works on the list read at the start. Of those contacts the account keeps 10, so
  // number 39 names one that is gone.
  EXPECT_NE(Send(UserName(39), "third").body.find("\"Ret\": 1204"), std::string::npos) << "no longer a contact";
  const nlohmann::json sent = Control("/api/sent")["sent"];
  ASSERT_GE(sent.size(), 3u);
  // Counted from the end, so that sends recorded before this test don't shift the three looked at.
  EXPECT_EQ(sent[sent.size() - 3]["accepted"], false);
  EXPECT_EQ(sent[sent.size() - 2]["accepted"], true);
  EXPECT_EQ(sent[sent.size() - 1]["accepted"], false);
}

// When a session ends, the messages the client's keys had not passed are
// told apart (the client may have had them in its last answer, or never);
// the ones its keys passed it had.
TEST_F(MessagesTest, AnEndedSessionTellsWhichMessagesTheClientsKeysNeverPassed) {
  // The test rests on the position of the keys in the message log, so the mode is set here and not
  // left to what an earlier test chose.
  ASSERT_EQ(Control("/api/sync-mode", {{"mode", "by-key"}})["ok"], true);
  Control("/api/messages", {{"from", UserName(1)}, {"content", "had it"}});
  const nlohmann::json before = State()["syncKeys"];
  // The answer delivers the message and moves the keys past it, but at this point the service
  // can't know whether the client received it.
  ASSERT_EQ(MessagesOf(Sync(before).body).size(), 1u);
  Control("/api/messages", {{"from", UserName(1)}, {"content", "never had it"}});
  // Asking with the moved keys tells the service that the last answer arrived. It also shows the
  // second message as news, which no sync fetches before the logout.
  EXPECT_NE(SyncCheck(State()["syncKeys"]).body.find("\"selector\":\"6\""), std::string::npos);
  ASSERT_EQ(Control("/api/logout", nlohmann::json::object())["ok"], true);
  const nlohmann::json ended = Control("/api/unconfirmed");
  std::vector<std::string> unconfirmed;
  for (const auto &m : ended["unconfirmed"]) unconfirmed.push_back(m["content"]);
  // Counted by content and not by the length of the list, so other messages in it do not disturb
  // the check.
  EXPECT_EQ(std::count(unconfirmed.begin(), unconfirmed.end(), "never had it"), 1);
  EXPECT_EQ(std::count(unconfirmed.begin(), unconfirmed.end(), "had it"), 0);
}

TEST_F(MessagesTest, LogOutEndsTheSessionForSyncCheckAndEveryApi) {
  const nlohmann::json keys = State()["syncKeys"];
  auto start = Clock::now();
  // The logout falls into a held sync check, so the session's end must wake the poll just as a
  // message does.
  std::thread phone([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Control("/api/logout", nlohmann::json::object());
  });
  const Answer ended = SyncCheck(keys);
  phone.join();
  // The end of the session shows in retcode, while selector stays 0. The other calls report the
  // same 1101 in their Ret field.
  EXPECT_EQ(ended.body, "window.synccheck={\"retcode\":\"1101\",\"selector\":\"0\"}");
  EXPECT_LT(Elapsed(start).count(), kHoldMs - 300);
  EXPECT_NE(Sync(keys).body.find("\"Ret\": 1101"), std::string::npos);
  EXPECT_NE(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1").body.find("\"Ret\": 1101"), std::string::npos);
  // Without a session there is no one to deliver to, so the control interface refuses the message
  // instead of queueing it.
  EXPECT_EQ(Control("/api/messages", {{"from", UserName(0)}, {"content", "x"}})["ok"], false);
}

}  // namespace
}  // namespace simtest
