// Groups of a real account: messages from any member, mentions of the user,
// revokes, members joining and leaving, the user's own messages from the
// phone, sends to a group and the groups' head images.
#include <algorithm>
#include <functional>
#include <set>

#include "tests/sim/jpeg_reader.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

using nlohmann::json;

// Checks how the simulated service carries group events to a client: what is said, revoked or
// changed through the control interface has to come out of the next sync answer in the expected
// form. The setup logs in to an account with groups, keeps its description in account_ and drains
// the first sync. After that a test makes a change, calls Sync once and examines the JSON. Most
// checks count entries in that one answer, so anything left over from an earlier step would break
// them.
class GroupsTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (HasFatalFailure()) return;
    // The modes are set before the login, so that the session and the description read after it
    // belong to this account.
    Control("/api/sync-mode", {{"mode", "by-key"}});
    ASSERT_EQ(Control("/api/account", {{"mode", "real"}})["ok"], true);
    ASSERT_FALSE(LogIn().empty());
    // Taken once and not refreshed: Group and MemberOf keep giving the members as they were at
    // login, even after a test has changed them.
    account_ = Control("/api/contacts");
    // Collected here because the tests expect exactly one message in their own answers.
    Sync();  // the login's status message
  }
  // Sends the keys the service holds at this moment, so the test keeps none itself. With false as
  // the last argument, a body that is not JSON gives a discarded value instead of an exception.
  json Sync() {
    return json::parse(
        Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=1", SyncBody(State()["syncKeys"])).body,
        nullptr, false);
  }
  const json &Group(size_t i) const { return account_["groups"][i]; }
  std::string Me() const { return account_["self"]["userName"]; }
  // The first member of group `g` whose id starts with `kind` ('c' in the directory, 's' not).
  json MemberOf(size_t g, char kind, bool withDisplayName = false) const {
    for (const json &m : Group(g)["members"]) {
      const std::string id = m["id"];
      // The user's own id, "self", also starts with 's' and has to be left out by name. The
      // negation binds before the comparison, so withDisplayName has to match exactly: false finds
      // only members without a display name, not members of either sort.
      if (id != "self" && id[0] == kind && !m["displayName"].get<std::string>().empty() == withDisplayName) return m;
    }
    // Gives a JSON null when nobody fits, which the caller can test with is_null.
    return nullptr;
  }
  json account_;
};

TEST_F(GroupsTest, AnyMemberSpeaksWithTheirUserNameBeforeTheText) {
  const std::string g0 = Group(0)["userName"], g2 = Group(2)["userName"];
  const json inDirectory = MemberOf(0, 'c'), outside = MemberOf(0, 's'), named = MemberOf(0, 'c', true);
  // Reading a user name out of a null value would throw, so a missing kind of member is reported
  // here.
  ASSERT_FALSE(inDirectory.is_null() || outside.is_null() || named.is_null());
  // Used twice: as a speaker in group 2 and, among the refused messages, as somebody who is not in
  // group 0.
  const json third = MemberOf(2, 'c');
  struct Case {
    const char *name;
    json message;
    std::string from, content;
  };
  // A member's text arrives as user name, ":<br/>", text. A mention puts "@", the user's name and
  // the space U+2005 before the text; the name is the user's display name in group 0 and the
  // nickname in group 2. The user's own message has no name in front.
  const std::vector<Case> cases = {
      {"a member in the directory", {{"from", g0}, {"member", inDirectory["userName"]}, {"content", u8"晚上聚餐吗"}},
       g0, inDirectory["userName"].get<std::string>() + u8":<br/>晚上聚餐吗"},
      {"a member outside it", {{"from", g0}, {"member", outside["userName"]}, {"content", "hi"}},
       g0, outside["userName"].get<std::string>() + ":<br/>hi"},
      {"a mention by the user's name in the group",
       {{"from", g0}, {"member", named["userName"]}, {"content", u8"看这里"}, {"mention", true}},
       g0, named["userName"].get<std::string>() + u8":<br/>@岚岚\u2005看这里"},
      {"a mention by the own nickname", {{"from", g2}, {"member", third["userName"]}, {"content", "ok"}, {"mention", true}},
       g2, third["userName"].get<std::string>() + u8":<br/>@青岚用户\u2005ok"},
      {"the user's own, from the phone", {{"from", Me()}, {"to", g2}, {"content", u8"我到了"}}, Me(), u8"我到了"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Control("/api/messages", c.message)["ok"], true);
    const json answer = Sync();
    ASSERT_EQ(answer["AddMsgList"].size(), 1u);
    const json &m = answer["AddMsgList"][0];
    EXPECT_EQ(m["FromUserName"], c.from);
    // A group's message is addressed to the user, not to the group; only the user's own message
    // names the group as receiver.
    EXPECT_EQ(m["ToUserName"], c.from == Me() ? g2 : Me());
    EXPECT_EQ(m["Content"], c.content);
  }
  // Refused: a group message without a member or from a non-member, a mention outside a group.
  for (const json &bad : {json{{"from", g0}, {"content", "x"}},
                          json{{"from", g0}, {"member", third["userName"]}, {"content", "x"}},
                          json{{"from", g0}, {"member", Me()}, {"content", "x"}},
                          json{{"from", inDirectory["userName"]}, {"content", "x"}, {"mention", true}},
                          json{{"from", Me()}, {"content", "x"}}}) {
    EXPECT_EQ(Control("/api/messages", bad)["ok"], false) << bad.dump();
  }
}

TEST_F(GroupsTest, ARevokeNamesTheRevokedMessageAndWhoSentIt) {
  const std::string g0 = Group(0)["userName"];
  const json named = MemberOf(0, 'c', true);
  const std::string person = account_["contacts"][3]["userName"];
  Control("/api/messages", {{"messages", {{{"from", g0}, {"member", named["userName"]}, {"content", "first"}},
                                          {{"from", g0}, {"member", named["userName"]}, {"content", "second"}},
                                          {{"from", person}, {"content", "mine"}}}}});
  // The ids are read before the sync below takes the messages.
  const json queued = Control("/api/queued")["queued"];
  std::map<std::string, std::string> idOf;
  // Keyed by the content as delivered, so a group message is found under its sender's name,
  // ":<br/>" and the text. The three texts have to differ, or a later id would replace an earlier
  // one.
  for (const json &m : queued) idOf[m["content"]] = m["msgId"];
  // Takes the three messages away, so that each answer in the loop holds only the revoke.
  Sync();
  struct Case {
    const char *name;
    json request;
    std::string revoked, from, replaceName;
  };
  // The order matters: a revoke by chat takes the latest message not yet revoked, so "second" goes
  // first and the same request then reaches "first". In a group the sender is called by the
  // display name, in a person's chat by the nickname.
  const std::vector<Case> cases = {
      {"the last message of a group", {{"chat", g0}}, idOf[named["userName"].get<std::string>() + ":<br/>second"], g0,
       named["displayName"]},
      {"then the one before it", {{"chat", g0}}, idOf[named["userName"].get<std::string>() + ":<br/>first"], g0,
       named["displayName"]},
      {"a person's, by its id", {{"msgId", idOf["mine"]}}, idOf["mine"], person,
       account_["contacts"][3]["nickName"]},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const json done = Control("/api/revoke", c.request);
    ASSERT_EQ(done["ok"], true) << done.dump();
    EXPECT_EQ(done["msgId"], c.revoked);
    const json answer = Sync();
    ASSERT_EQ(answer["AddMsgList"].size(), 1u);
    const json &m = answer["AddMsgList"][0];
    EXPECT_EQ(m["MsgType"], 10002);
    EXPECT_EQ(m["FromUserName"], c.from);
    const std::string content = m["Content"];
    // The content is markup with its angle brackets escaped. rfind with position 0 can only match
    // at the start, so this tests how the content begins.
    EXPECT_EQ(content.rfind("&lt;sysmsg type=\"revokemsg\"&gt;", 0), 0u) << content;
    EXPECT_NE(content.find("&lt;msgid&gt;" + c.revoked + "&lt;/msgid&gt;"), std::string::npos) << content;
    EXPECT_NE(content.find("&lt;session&gt;" + c.from + "&lt;/session&gt;"), std::string::npos) << content;
    EXPECT_NE(content.find("&lt;![CDATA[\"" + c.replaceName + u8"\" 撤回了一条消息]]&gt;"), std::string::npos) << content;
  }
  // Both of the group's messages have been revoked by now.
  EXPECT_EQ(Control("/api/revoke", {{"chat", g0}})["ok"], false) << "nothing left to revoke";
  // This contact has sent nothing in the test.
  EXPECT_EQ(Control("/api/revoke", {{"chat", account_["contacts"][9]["userName"]}})["ok"], false);
}

TEST_F(GroupsTest, MembersJoiningAndLeavingComeWithTheGroupsWholeRecord) {
  const std::string g0 = Group(0)["userName"];
  const std::string leaving = MemberOf(0, 's')["userName"];
  std::string joining;
  // There is no break, so the last contact outside the group is the one chosen.
  for (const json &c : account_["contacts"]) {
    bool member = false;
    for (const json &m : Group(0)["members"]) member |= m["userName"] == c["userName"];
    if (!member) joining = c["userName"];
  }
  // add takes the user name of an existing contact, while addNew takes a nickname for a person the
  // service makes up.
  const json change = Control("/api/groups/members",
                              {{"group", g0}, {"add", {joining}}, {"addNew", {u8"新来的"}}, {"remove", {leaving}}});
  ASSERT_EQ(change["ok"], true) << change.dump();
  ASSERT_EQ(change["added"].size(), 2u);
  // The names added come in the order asked for, the existing contact at 0 and the new person at
  // 1. The new user name is known only from this answer.
  const std::string newcomer = change["added"][1];

  const json answer = Sync();
  ASSERT_EQ(answer["ModContactList"].size(), 1u);
  const json &g = answer["ModContactList"][0];
  EXPECT_EQ(g["UserName"], g0);
  std::set<std::string> members;
  for (const json &m : g["MemberList"]) members.insert(m["UserName"]);
  // The count is compared with the number of different names, so a name listed twice and counted
  // twice would show.
  EXPECT_EQ(g["MemberCount"], members.size());
  EXPECT_TRUE(members.count(joining) && members.count(newcomer));
  EXPECT_FALSE(members.count(leaving));
  ASSERT_EQ(answer["AddMsgList"].size(), 1u);
  EXPECT_EQ(answer["AddMsgList"][0]["MsgType"], 10000);
  EXPECT_NE(answer["AddMsgList"][0]["Content"].get<std::string>().find(u8"新来的"), std::string::npos);

  // The newcomer speaks; the member list can come as ModChatRoomMemberList instead.
  EXPECT_EQ(Control("/api/messages", {{"from", g0}, {"member", newcomer}, {"content", "hello"}})["ok"], true);
  ASSERT_EQ(Control("/api/groups/members", {{"group", g0}, {"remove", {newcomer}}, {"list", "chatroom"}})["ok"], true);
  const json later = Sync();
  // The newcomer's "hello" and the removal are collected by this one sync, and together they bring
  // a single message.
  EXPECT_EQ(later["AddMsgList"].size(), 1u);
  EXPECT_TRUE(later["ModContactList"].empty());
  ASSERT_EQ(later["ModChatRoomMemberList"].size(), 1u);
  EXPECT_EQ(later["ModChatRoomMemberList"][0]["UserName"], g0);
  // members is the list after the first change, and only the newcomer has left since.
  EXPECT_EQ(later["ModChatRoomMemberList"][0]["MemberList"].size(), members.size() - 1);
  EXPECT_EQ(Control("/api/groups/members", {{"group", g0}, {"remove", {newcomer}}})["ok"], false) << "no longer a member";
  // A name given twice joins or leaves once.
  ASSERT_EQ(Control("/api/groups/members", {{"group", g0}, {"add", {leaving, leaving}}, {"remove", {joining, joining}}})["ok"], true);
  const json last = Sync();
  ASSERT_EQ(last["ModContactList"].size(), 1u);
  // A vector and not a set, because a member entered twice has to stay visible to the counts
  // below.
  std::vector<std::string> now;
  for (const json &m : last["ModContactList"][0]["MemberList"]) now.push_back(m["UserName"]);
  EXPECT_EQ(std::count(now.begin(), now.end(), leaving), 1);
  EXPECT_EQ(std::count(now.begin(), now.end(), joining), 0);
  // If members held 10 names, the newcomer's leaving made 9, the return of leaving 10, and the
  // departure of joining 9 again.
  EXPECT_EQ(now.size(), members.size() - 1);
}

TEST_F(GroupsTest, SendsToAGroupAndTheGroupsHeadImages) {
  const std::string g1 = Group(1)["userName"];
  const std::string send = Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid_ + "&r=1",
                                "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ +
                                    "\"},\"Msg\":{\"Type\":1,\"Content\":\"hi all\",\"FromUserName\":\"" + Me() +
                                    "\",\"ToUserName\":\"" + g1 + "\",\"LocalID\":1,\"ClientMsgId\":1}}").body;
  EXPECT_NE(send.find("\"Ret\": 0"), std::string::npos) << send;
  EXPECT_EQ(Control("/api/sent")["sent"].back()["to"], g1);

  // The group's image address is taken from this answer, as a client would get it, while the
  // member's is put together below.
  const json batch = json::parse(
      Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxbatchgetcontact?type=ex&r=1&lang=zh_CN",
           "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ + "\"},\"Count\":1,\"List\":[{\"UserName\":\"" +
               g1 + "\",\"EncryChatRoomId\":\"\"}]}").body, nullptr, false);
  const std::string groupHead = batch["ContactList"][0]["HeadImgUrl"];
  const std::string room = Group(1)["encryChatRoomId"];
  // Somebody outside the directory, whose image is asked for with the group's room id.
  const std::string member = MemberOf(1, 's')["userName"];
  const std::string skey = State()["skey"];
  // Counted beforehand, so the checks below look only at what these image requests add.
  const size_t faults = Control("/api/protocol-faults")["faults"].size();
  for (const std::string &url :
       {groupHead, "/cgi-bin/mmwebwx-bin/webwxgeticon?seq=0&username=" + member + "&chatroomid=" + room + "&skey=" + skey}) {
    SCOPED_TRACE(url);
    GreyImage grey;
    EXPECT_TRUE(DecodeJpeg(Get(ports().web, url).body, grey));
  }
  EXPECT_EQ(Control("/api/protocol-faults")["faults"].size(), faults);
  // With a room id that is not the group's, the image is refused with an empty body and one
  // protocol fault is recorded, where the two good requests recorded none.
  EXPECT_TRUE(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgeticon?seq=0&username=" + member + "&chatroomid=@00&skey=" + skey)
                  .body.empty());
  EXPECT_EQ(Control("/api/protocol-faults")["faults"].size(), faults + 1);
}

}  // namespace
}  // namespace simtest
