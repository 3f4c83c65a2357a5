// A real account: Uin 0 for every contact, new user names at every login,
// the directory in pages, webwxbatchgetcontact and webwxstatusnotify, and
// what the phone changes arriving in the sync answers with their selectors.
#include <functional>
#include <set>

#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

using nlohmann::json;

class RealAccountTest : public SimTest {
 protected:
  static constexpr int kPageSize = 7;
  void SetUp() override {
    SimTest::SetUp();
    if (HasFatalFailure()) return;
    Control("/api/sync-mode", {{"mode", "by-key"}});
    ASSERT_EQ(Control("/api/account", {{"mode", "real"}, {"pageSize", kPageSize}})["ok"], true);
    ASSERT_FALSE(LogIn().empty());
  }
  size_t FaultCount() { return Control("/api/protocol-faults")["faults"].size(); }
  json Contacts() { return Control("/api/contacts"); }
  std::string Me() { return Contacts()["self"]["userName"]; }
  json Page(const std::string &seq) {
    return json::parse(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1&seq=" + seq).body, nullptr, false);
  }
  // Every page, asked with the Seq of the page before, until Seq is 0.
  std::vector<json> Directory() {
    std::vector<json> pages;
    std::string seq = "0";
    do {
      pages.push_back(Page(seq));
      if (!pages.back().is_object() || pages.size() > 50) break;
      seq = pages.back()["Seq"].dump();
    } while (seq != "0");
    return pages;
  }
  std::string BaseRequest() const {
    return "{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ + "\",\"Skey\":\"\",\"DeviceID\":\"e829323553833479\"}";
  }
  json Batch(const json &list) {
    const std::string body = "{\"BaseRequest\":" + BaseRequest() + ",\"Count\":" + std::to_string(list.size()) +
                             ",\"List\":" + list.dump() + "}";
    return json::parse(Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxbatchgetcontact?type=ex&r=1&lang=zh_CN", body).body,
                       nullptr, false);
  }
  json Sync() {
    return json::parse(Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=1", SyncBody(State()["syncKeys"])).body,
                       nullptr, false);
  }
  std::string Selector() {
    const json keys = State()["syncKeys"];
    const std::string answer = Post(ports().push, SyncCheckPath(keys), SyncCheckBody(keys)).body;
    const size_t at = answer.find("\"selector\":\"");
    return at == std::string::npos ? answer : answer.substr(at + 12, answer.find('"', at + 12) - at - 12);
  }
  std::string Send(const std::string &to) {
    return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid_ + "&r=1",
                "{\"BaseRequest\":" + BaseRequest() + ",\"Msg\":{\"Type\":1,\"Content\":\"hi\",\"FromUserName\":\"" +
                    Me() + "\",\"ToUserName\":\"" + to + "\",\"LocalID\":1,\"ClientMsgId\":1}}").body;
  }
};

TEST_F(RealAccountTest, UinsAreZeroAndEveryLoginGivesEveryoneANewUserName) {
  const json before = Contacts();
  std::map<std::string, std::string> nameById;
  for (const json &c : before["contacts"]) {
    EXPECT_EQ(c["uin"], "0");
    nameById[c["id"]] = c["userName"];
  }
  EXPECT_NE(before["self"]["uin"], "0") << "the own profile keeps its Uin";
  for (const json &page : Directory())
    for (const json &c : page["MemberList"]) EXPECT_EQ(c["Uin"], 0) << c["UserName"];
  const std::string oldContact = before["contacts"][2]["userName"];
  EXPECT_NE(Send(oldContact).find("\"Ret\": 0"), std::string::npos);

  const size_t faults = FaultCount();
  ASSERT_FALSE(LogIn().empty());
  const json after = Contacts();
  ASSERT_EQ(after["contacts"].size(), before["contacts"].size());
  EXPECT_NE(after["self"]["userName"], before["self"]["userName"]);
  for (size_t i = 0; i < after["contacts"].size(); ++i) {
    const json &c = after["contacts"][i];
    EXPECT_EQ(c["id"], before["contacts"][i]["id"]);
    EXPECT_EQ(c["nickName"], before["contacts"][i]["nickName"]);
    EXPECT_EQ(c["attrStatus"], before["contacts"][i]["attrStatus"]);
    EXPECT_NE(c["userName"], nameById[c["id"]]);
  }
  for (size_t i = 0; i < after["groups"].size(); ++i) {
    EXPECT_NE(after["groups"][i]["userName"], before["groups"][i]["userName"]);
    EXPECT_NE(after["groups"][i]["encryChatRoomId"], before["groups"][i]["encryChatRoomId"]);
    EXPECT_EQ(after["groups"][i]["userName"].get<std::string>().rfind("@@", 0), 0u);
  }
  // A name of the earlier session is unknown now, yet it was handed out.
  EXPECT_NE(Send(oldContact).find("\"Ret\": 1204"), std::string::npos);
  EXPECT_EQ(FaultCount(), faults) << Control("/api/protocol-faults").dump();
}

TEST_F(RealAccountTest, TheDirectoryComesInPagesUntilSeqIsZero) {
  const json account = Contacts();
  const std::vector<json> pages = Directory();
  std::vector<std::string> listed;
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    ASSERT_TRUE(pages[i].is_object());
    EXPECT_EQ(pages[i]["BaseResponse"]["Ret"], 0);
    EXPECT_EQ(pages[i]["MemberCount"], pages[i]["MemberList"].size());
    EXPECT_LE(pages[i]["MemberList"].size(), size_t(kPageSize));
    EXPECT_EQ(pages[i]["Seq"] == 0, i + 1 == pages.size());
    for (const json &c : pages[i]["MemberList"]) listed.push_back(c["UserName"]);
  }
  std::vector<std::string> expected;
  for (const json &c : account["contacts"]) expected.push_back(c["userName"]);
  for (const json &g : account["groups"])
    if (g["saved"] == true) expected.push_back(g["userName"]);
  EXPECT_EQ(listed, expected) << "every contact and saved group once, in order";
  EXPECT_GT(pages.size(), 2u);

  // Two people of one nickname, neither with a remark; official accounts among the people.
  EXPECT_EQ(account["contacts"][0]["nickName"], account["contacts"][1]["nickName"]);
  EXPECT_EQ(account["contacts"][0]["remarkName"], "");
  EXPECT_EQ(account["contacts"][1]["remarkName"], "");
  EXPECT_NE(account["contacts"][0]["attrStatus"], account["contacts"][1]["attrStatus"]);
  std::set<int> flags;
  for (const json &c : account["contacts"]) flags.insert(c["verifyFlag"].get<int>());
  EXPECT_EQ(flags, (std::set<int>{0, 8, 24}));

  // A seq never handed out is a fault; one of an earlier session is merely unknown.
  const std::string secondSeq = pages[0]["Seq"].dump();
  const size_t faults = FaultCount();
  EXPECT_EQ(Page("123")["BaseResponse"]["Ret"], 1101);
  EXPECT_EQ(FaultCount(), faults + 1);
  ASSERT_FALSE(LogIn().empty());
  EXPECT_EQ(Page(secondSeq)["BaseResponse"]["Ret"], 1101);
  EXPECT_EQ(FaultCount(), faults + 1);
  // Without a page size the directory is one answer.
  Control("/api/account", {{"pageSize", 0}});
  EXPECT_EQ(Page("0")["Seq"], 0);
  EXPECT_EQ(Page("0")["MemberList"].size(), expected.size());
}

TEST_F(RealAccountTest, BatchGetContactAnswersPeopleGroupsAndTheirMembers) {
  const json account = Contacts();
  const json g0 = account["groups"][0];
  std::string stranger, stranger2;
  for (const json &m : g0["members"]) {
    if (m["id"] == "self" || m["id"].get<std::string>()[0] != 's') continue;  // s<n>: outside the directory
    (stranger.empty() ? stranger : stranger2) = m["userName"];
  }
  ASSERT_FALSE(stranger.empty());
  json tooMany = json::array();
  for (int i = 0; i < 51; ++i) tooMany.push_back({{"UserName", account["contacts"][i % 40]["userName"]}, {"EncryChatRoomId", ""}});
  struct Case {
    const char *name;
    json list;
    std::function<void(const json &answer)> check;
  };
  const std::vector<Case> cases = {
      {"a group with its members", json::array({{{"UserName", g0["userName"]}, {"EncryChatRoomId", ""}}}),
       [&](const json &a) {
         ASSERT_EQ(a["Count"], 1);
         const json &g = a["ContactList"][0];
         EXPECT_EQ(g["NickName"], g0["nickName"]);
         EXPECT_EQ(g["EncryChatRoomId"], g0["encryChatRoomId"]);
         EXPECT_EQ(g["MemberCount"], g0["members"].size());
         ASSERT_EQ(g["MemberList"].size(), g0["members"].size());
         std::set<std::string> names;
         bool sawDisplayName = false;
         for (const json &m : g["MemberList"]) {
           EXPECT_EQ(m["Uin"], 0);
           names.insert(m["UserName"]);
           sawDisplayName |= !m["DisplayName"].get<std::string>().empty();
         }
         EXPECT_TRUE(names.count(account["self"]["userName"])) << "the user is a member";
         EXPECT_TRUE(names.count(account["contacts"][0]["userName"]));
         EXPECT_TRUE(names.count(stranger)) << "and someone outside the directory";
         EXPECT_TRUE(sawDisplayName);
         EXPECT_NE(g["HeadImgUrl"].get<std::string>().find("webwxgetheadimg?seq="), std::string::npos);
       }},
      {"members outside the directory, asked with the group's id",
       json::array({{{"UserName", stranger}, {"EncryChatRoomId", g0["encryChatRoomId"]}},
                    {{"UserName", stranger2}, {"EncryChatRoomId", g0["encryChatRoomId"]}}}),
       [&](const json &a) {
         ASSERT_EQ(a["Count"], 2);
         EXPECT_EQ(a["ContactList"][0]["UserName"], stranger);
         EXPECT_EQ(a["ContactList"][1]["UserName"], stranger2);
         EXPECT_EQ(a["ContactList"][0]["Uin"], 0);
       }},
      {"more than 50", tooMany, [&](const json &a) { EXPECT_EQ(a["BaseResponse"]["Ret"], 1); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const size_t faults = FaultCount();
    const json answer = Batch(c.list);
    ASSERT_TRUE(answer.is_object());
    c.check(answer);
    EXPECT_EQ(FaultCount(), faults + (c.list.size() > 50 ? 1 : 0)) << Control("/api/protocol-faults").dump();
  }

  // A name of the earlier login is left out, and no fault.
  ASSERT_FALSE(LogIn().empty());
  const size_t faults = FaultCount();
  const json later = Batch(json::array({{{"UserName", stranger}, {"EncryChatRoomId", ""}},
                                        {{"UserName", Contacts()["groups"][1]["userName"]}, {"EncryChatRoomId", ""}}}));
  ASSERT_EQ(later["Count"], 1);
  EXPECT_EQ(later["ContactList"][0]["NickName"], "") << "g1 has no name";
  EXPECT_EQ(FaultCount(), faults);
  EXPECT_EQ(Batch(json::array({{{"UserName", "@0123"}, {"EncryChatRoomId", ""}}}))["BaseResponse"]["Ret"], 1);
  EXPECT_EQ(FaultCount(), faults + 1);
}

TEST_F(RealAccountTest, StatusNotifiesAreRecordedWithTheirCode) {
  const std::string me = Me(), chat = Contacts()["contacts"][3]["userName"];
  auto notify = [&](int code, const std::string &to, const std::string &query) {
    return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxstatusnotify?lang=zh_CN" + query,
                "{\"BaseRequest\":" + BaseRequest() + ",\"Code\":" + std::to_string(code) + ",\"FromUserName\":\"" +
                    me + "\",\"ToUserName\":\"" + to + "\",\"ClientMsgId\":1767225600123}").body;
  };
  EXPECT_NE(notify(3, me, "&pass_ticket=" + passTicket_).find("\"Ret\": 0"), std::string::npos);
  EXPECT_NE(notify(1, chat, "&pass_ticket=" + passTicket_).find("\"Ret\": 0"), std::string::npos);
  const size_t faults = FaultCount();
  EXPECT_EQ(notify(1, chat, "").find("\"Ret\": 0"), std::string::npos) << "the pass ticket belongs in the query";
  EXPECT_EQ(FaultCount(), faults + 1);
  const json notifies = Control("/api/status-notify")["notifies"];
  ASSERT_EQ(notifies.size(), 2u);
  EXPECT_EQ(notifies[0]["code"], 3);
  EXPECT_EQ(notifies[0]["to"], me);
  EXPECT_EQ(notifies[1]["code"], 1);
  EXPECT_EQ(notifies[1]["to"], chat);
  EXPECT_EQ(notifies[1]["clientMsgId"], "1767225600123");
}

// The first sync after a login brings the recent chats, every unsaved group among them.
TEST_F(RealAccountTest, TheFirstSyncNamesTheRecentChatsAndInitTheKeptGroup) {
  const json account = Contacts();
  const json init = json::parse(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1").body, nullptr, false);
  ASSERT_TRUE(init.is_object());
  std::set<std::string> initNames;
  for (const json &c : init["ContactList"]) initNames.insert(c["UserName"]);
  EXPECT_TRUE(initNames.count(account["groups"][1]["userName"]));
  EXPECT_EQ(init["User"]["Uin"].dump(), account["self"]["uin"]);

  EXPECT_EQ(Selector(), "7");
  const json first = Sync();
  ASSERT_EQ(first["AddMsgList"].size(), 1u);
  const json &status = first["AddMsgList"][0];
  EXPECT_EQ(status["MsgType"], 51);
  EXPECT_EQ(status["StatusNotifyCode"], 4);
  const std::string chats = status["StatusNotifyUserName"];
  for (const json &g : account["groups"]) EXPECT_NE(chats.find(g["userName"].get<std::string>()), std::string::npos);
  EXPECT_TRUE(first.contains("SyncCheckKey"));
  EXPECT_EQ(Selector(), "0");
}

// Each change on the phone: the selector that announces it, and the part of
// the sync answer that carries it.
TEST_F(RealAccountTest, PhoneChangesArriveInTheSyncAnswerWithTheirSelector) {
  Sync();  // the login's status message
  const json contacts = Contacts()["contacts"];
  const std::string renamed = contacts[5]["userName"], removed = contacts[6]["userName"];
  const std::string read = contacts[7]["userName"];
  std::string added, stranger;
  struct Case {
    const char *name;
    std::function<void()> act;
    std::string selector;
    std::function<void(const json &answer)> check;
  };
  const std::vector<Case> cases = {
      {"rename", [&] { Control("/api/contacts/rename", {{"userName", renamed}, {"nickName", u8"新名字"}, {"remarkName", u8"老同学"}}); },
       "4",
       [&](const json &a) {
         ASSERT_EQ(a["ModContactCount"], 1);
         const json &c = a["ModContactList"][0];
         EXPECT_EQ(c["UserName"], renamed);
         EXPECT_EQ(c["NickName"], u8"新名字");
         EXPECT_EQ(c["RemarkName"], u8"老同学");
         EXPECT_EQ(c["Uin"], 0);
         EXPECT_EQ(c["Province"], contacts[5]["province"]) << "the whole record";
       }},
      {"remove", [&] { Control("/api/contacts/remove", {{"userName", removed}}); }, "4",
       [&](const json &a) {
         ASSERT_EQ(a["DelContactCount"], 1);
         EXPECT_EQ(a["DelContactList"][0]["UserName"], removed);
         EXPECT_TRUE(a["AddMsgList"].empty());
       }},
      {"a new friend", [&] { added = Control("/api/contacts/add", {{"nickName", u8"新朋友"}})["userName"]; }, "4",
       [&](const json &a) {
         ASSERT_EQ(a["ModContactCount"], 1);
         EXPECT_EQ(a["ModContactList"][0]["UserName"], added);
         EXPECT_EQ(a["ModContactList"][0]["NickName"], u8"新朋友");
       }},
      {"a stranger writes",
       [&] {
         stranger = Control("/api/strangers", {{"nickName", u8"路人甲"}})["userName"];
         Control("/api/messages", {{"from", stranger}, {"content", u8"你好，我是路人甲"}});
       },
       "2",
       [&](const json &a) {
         ASSERT_EQ(a["AddMsgCount"], 1);
         EXPECT_EQ(a["AddMsgList"][0]["FromUserName"], stranger);
         EXPECT_EQ(a["ModContactCount"], 0);
       }},
      {"read on the phone", [&] { Control("/api/read-on-phone", {{"userName", read}}); }, "7",
       [&](const json &a) {
         ASSERT_EQ(a["AddMsgCount"], 1);
         const json &m = a["AddMsgList"][0];
         EXPECT_EQ(m["MsgType"], 51);
         EXPECT_EQ(m["StatusNotifyCode"], 2);
         EXPECT_EQ(m["StatusNotifyUserName"], read);
         EXPECT_EQ(m["ToUserName"], read);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(Selector(), c.selector);
    const json answer = Sync();
    ASSERT_TRUE(answer.is_object());
    c.check(answer);
    EXPECT_EQ(Selector(), "0");
  }
  // What changed stands: the directory, the batch answer, the sends.
  const json now = Contacts();
  std::set<std::string> names;
  for (const json &c : now["contacts"]) names.insert(c["userName"]);
  EXPECT_FALSE(names.count(removed));
  EXPECT_TRUE(names.count(added));
  EXPECT_NE(Send(removed).find("\"Ret\": 1204"), std::string::npos);
  EXPECT_NE(Send(stranger).find("\"Ret\": 0"), std::string::npos) << "a stranger who wrote can be answered";
  EXPECT_EQ(Batch(json::array({{{"UserName", stranger}, {"EncryChatRoomId", ""}}}))["ContactList"][0]["NickName"],
            u8"路人甲");
}

TEST_F(RealAccountTest, AClassicAccountAnnouncesEveryChangeWithSelectorSix) {
  Control("/api/account", {{"mode", "classic"}});
  ASSERT_FALSE(LogIn().empty());
  EXPECT_EQ(Selector(), "0") << "no status message at a classic login";
  Control("/api/contacts/rename", {{"userName", Contacts()["contacts"][1]["userName"]}, {"remarkName", "x"}});
  EXPECT_EQ(Selector(), "6");
  const json answer = Sync();
  ASSERT_EQ(answer["ModContactList"].size(), 1u);
  EXPECT_NE(answer["ModContactList"][0]["Uin"], 0);
  EXPECT_FALSE(answer.contains("SyncCheckKey"));
}

}  // namespace
}  // namespace simtest
