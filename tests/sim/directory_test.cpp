// webwxgetcontact, webwxinit and the head images, read the way the program
// reads them, and the session gate in front of every API.
#include <functional>
#include <set>

#include "tests/sim/jpeg_reader.h"
#include "directory/contact_directory.h"
#include "service/sync_answer.h"
#include "service/user_profile.h"
#include "service/value_scan.h"
#include "tests/sim/core_text.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

// Feeds real answers of the simulated service to the program's readers of contacts, profiles and
// sync keys, without going through its client session. Each test starts logged in, fetches a body
// with Get or Post, hands it to a reader and compares the result with what the control interface
// says about the same account. Contact lists are turned into GB18030 before reading, while the
// init answer is read as the UTF-8 it arrives in. The requests share the cookies in cookies_,
// which the session gate test changes between calls.
class DirectoryTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (HasFatalFailure()) return;
    // An empty result means the login failed; the fatal failure keeps the test body from running
    // without a session.
    ASSERT_FALSE(LogIn().empty());
  }
  nlohmann::json Contacts() { return Control("/api/contacts"); }
  // contact.dat holds the answer in the local code page.
  ContactDirectory ReadDirectory() {
    ContactDirectory directory;
    ParseContactDirectory(Local(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1").body), directory);
    return directory;
  }
  // Takes the text in UTF-8 and gives fields that compare equal to GB18030, so the caller must not
  // convert the text first. The scan starts at pos, which chooses whose profile is read.
  static CUserProfile Profile(const std::string &utf8Text, size_t pos) {
    CUserProfile profile;
    ScanProfileChain(utf8Text, pos, profile);
    return profile;
  }
};

TEST_F(DirectoryTest, EveryContactReadsBackFromItsEightLineGroup) {
  const Answer answer = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=17975921995");
  // Checks the layout and not just the value: with a line end on either side, the empty list has a
  // line to itself.
  EXPECT_NE(answer.body.find("\n\"MemberList\": [],\n"), std::string::npos);
  ContactDirectory d;
  ParseContactDirectory(Local(answer.body), d);
  const nlohmann::json expected = Contacts()["contacts"];
  // Fatal, because i indexes both sides in the loop.
  ASSERT_EQ(d.uins.size(), expected.size());
  std::set<std::string> uins;
  // These show that the account really holds the harder cases; without them the loop could pass on
  // plain names and empty remarks alone.
  bool sawEscapes = false, sawRemark = false;
  for (size_t i = 0; i < d.uins.size(); ++i) {
    SCOPED_TRACE("contact " + std::to_string(i));
    EXPECT_EQ(d.uins[i], expected[i]["uin"]);
    EXPECT_EQ(d.userNames[i], expected[i]["userName"]);
    EXPECT_EQ(d.nickNames[i], Local(expected[i]["nickName"]));
    EXPECT_EQ(d.remarkNames[i], Local(expected[i]["remarkName"]));
    EXPECT_TRUE(IsServicePath(d.headImgUrls[i])) << d.headImgUrls[i];
    uins.insert(d.uins[i]);
    sawEscapes |= expected[i]["nickName"].get<std::string>().find_first_of("\"\\") != std::string::npos;
    sawRemark |= !d.remarkNames[i].empty();

    // The contact lookup by exact Uin, then the profile chain.
    CUserProfile p;
    // Searches the whole answer for this Uin instead of using the position i, so it checks the
    // lookup separately from the list.
    FindContactProfile(Local(answer.body), d.uins[i], p);
    EXPECT_EQ(p.uin, d.uins[i]);
    EXPECT_EQ(p.nickName, Local(expected[i]["nickName"]));
    EXPECT_EQ(p.remarkName, Local(expected[i]["remarkName"]));
    EXPECT_EQ(p.sex, MapSex(std::to_string(expected[i]["sex"].get<int>())));
    EXPECT_EQ(p.signature, Local(expected[i]["signature"]));
    EXPECT_EQ(p.province, Local(expected[i]["province"]));
    EXPECT_EQ(p.city, Local(expected[i]["city"]));
  }
  // The lookup by Uin above depends on this: two contacts with one Uin could not both get their
  // own profile back.
  EXPECT_EQ(uins.size(), d.uins.size()) << "Uins are distinct";
  EXPECT_TRUE(sawEscapes) << "some nickname needs JSON escapes";
  EXPECT_TRUE(sawRemark);
}

TEST_F(DirectoryTest, AccountSizeChangesAndStaysDeterministic) {
  // Kept as text, because the account is about to be resized; the first contact has to be the same
  // afterwards.
  const std::string first = Contacts()["contacts"][0].dump();
  // The largest size accepted: 10001 is refused at the end of the test.
  Control("/api/account", {{"contacts", 10000}});
  const ContactDirectory d = ReadDirectory();
  ASSERT_EQ(d.uins.size(), 10000u);
  EXPECT_EQ(std::set<std::string>(d.uins.begin(), d.uins.end()).size(), 10000u);
  EXPECT_EQ(std::set<std::string>(d.userNames.begin(), d.userNames.end()).size(), 10000u);
  std::set<std::string> sexes;
  const nlohmann::json all = Contacts();
  for (const auto &c : all["contacts"]) sexes.insert(std::to_string(c["sex"].get<int>()));
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(sexes, (std::set<std::string>{"0", "1", "2"}));
  EXPECT_EQ(all["contacts"][0].dump(), first);
  EXPECT_EQ(Control("/api/account", {{"contacts", 10001}})["ok"], false);
}

// The service allows two contacts with one Uin; their user names and names stay their own.
TEST_F(DirectoryTest, ContactsCanShareAUin) {
  // The pair names two contacts by index, counted from 0.
  ASSERT_EQ(Control("/api/account", {{"contacts", 6}, {"sharedUin", {3, 5}}})["ok"], true);
  const ContactDirectory d = ReadDirectory();
  ASSERT_EQ(d.uins.size(), 6u);
  EXPECT_EQ(d.uins[3], d.uins[5]);
  // Six contacts with one Uin in common leave five different ones.
  EXPECT_EQ(std::set<std::string>(d.uins.begin(), d.uins.end()).size(), 5u);
  EXPECT_NE(d.userNames[3], d.userNames[5]);
  EXPECT_NE(d.nickNames[3], d.nickNames[5]);
  // With six contacts the last index is 5, so 6 names nobody and the request is refused.
  EXPECT_EQ(Control("/api/account", {{"contacts", 6}, {"sharedUin", {3, 6}}})["ok"], false);
}

TEST_F(DirectoryTest, InitGivesTheSyncKeysAndTheOwnProfile) {
  const Answer init = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=17975921995");
  const nlohmann::json keys = State()["syncKeys"];
  const auto all = ScanEveryValue(init.body, KeyText("Val"), 7, '\n');
  ASSERT_EQ(all.size(), 4u) << "four keys, as the service sends";
  SyncKeys held;
  ASSERT_TRUE(ReadSyncKeys(init.body, held));
  // Four values are counted above, but only keys "1" to "3" are compared, with indexes 0 to 2 of
  // the service's list.
  const std::string vals[] = {held.Val("1"), held.Val("2"), held.Val("3")};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(vals[i], keys[i]["Val"].dump());
  const auto self = Contacts()["self"];
  const size_t user = init.body.find("\"User\":");
  // Fatal, since the position is where the profile scan starts.
  ASSERT_NE(user, std::string::npos);
  const CUserProfile p = Profile(init.body, user);
  EXPECT_EQ(p.uin, self["uin"]);
  EXPECT_EQ(p.userName, self["userName"]);
  EXPECT_EQ(p.nickName, Local(self["nickName"]));
  EXPECT_TRUE(IsServicePath(p.headImgUrl));
  // The own profile has no remark, and the reader has to give an empty text for it.
  EXPECT_EQ(p.remarkName, "");
  EXPECT_EQ(p.sex, MapSex(std::to_string(self["sex"].get<int>())));
  EXPECT_EQ(p.signature, Local(self["signature"]));
  EXPECT_EQ(p.province, Local(self["province"]));
  EXPECT_EQ(p.city, Local(self["city"]));
}

TEST_F(DirectoryTest, HeadImagesAreDistinctJpegsAndTheOwnOneToo) {
  const ContactDirectory d = ReadDirectory();
  const Answer init = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1");
  // The own image comes first and six contacts follow, seven addresses in all; urls[1] is thus the
  // first contact's.
  std::vector<std::string> urls = {Profile(init.body, init.body.find("\"User\":")).headImgUrl};
  for (size_t i = 0; i < 6; ++i) urls.push_back(d.headImgUrls[i]);
  std::set<std::string> images;
  for (const std::string &url : urls) {
    const Answer image = Get(ports().web, url);
    GreyImage grey;
    ASSERT_TRUE(DecodeJpeg(image.body, grey)) << url;
    EXPECT_EQ(grey.width, 64);
    images.insert(image.body);
  }
  // The set compares whole bodies, so seven addresses have to give seven different images.
  EXPECT_EQ(images.size(), urls.size());

  Control("/api/head-delay", {{"ms", 400}});
  // Started after the control call, so that only the image request is timed.
  const auto start = std::chrono::steady_clock::now();
  Get(ports().web, urls[1]);
  EXPECT_GE(Elapsed(start).count(), 400);
}

// Without the session cookie every API answers as for a session that has ended.
TEST_F(DirectoryTest, SessionGateGuardsEveryApi) {
  const nlohmann::json keys = State()["syncKeys"];
  // Fetched while the cookies are still good, as the contact list is itself behind the gate.
  const std::string icon = ReadDirectory().headImgUrls[0];
  struct Case {
    const char *name;
    std::function<Answer()> request;
    // Empty for the image request, which is refused with an empty body instead of a code.
    std::string loggedOutMarker;
  };
  // Carries the right Uin and Sid, so when the send is refused the cookie is the only thing wrong
  // with it.
  const std::string sendBody = "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ +
                               "\",\"DeviceID\":\"e829323553833479\"},\"Msg\":{\"FromUserName\":\"" +
                               State()["userName"].get<std::string>() + "\",\"ToUserName\":\"" +
                               Control("/api/contacts")["contacts"][0]["userName"].get<std::string>() +
                               "\",\"Type\":1,\"Content\":\"x\",\"ClientMsgId\":1,\"LocalID\":1}}";
  // The requests are stored as functions because they have to be sent several times, each time
  // with whatever cookies_ holds at that moment.
  const std::vector<Case> cases = {
      {"webwxgetcontact", [&] { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1"); }, "\"Ret\": 1101"},
      {"webwxinit", [&] { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1"); }, "\"Ret\": 1101"},
      {"webwxgeticon", [&] { return Get(ports().web, icon); }, ""},
      {"webwxsync", [&] { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=1", SyncBody(keys)); }, "\"Ret\": 1101"},
      {"webwxsendmsg", [&] { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid_ + "&r=1", sendBody); }, "\"Ret\": 1101"},
      {"synccheck", [&] { return Post(ports().push, SyncCheckPath(keys), SyncCheckBody(keys)); }, "window.synccheck={\"retcode\":\"1101\",\"selector\":\"0\"}"},
  };
  // A copy, not a reference: cookies_ is changed below and restored from it.
  const auto loggedIn = cookies_;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cookies_ = loggedIn;
    // The same request has to succeed first; otherwise the refusals could come from a bad request.
    // In later rounds it also shows that refusals did not end the session.
    const Answer good = c.request();
    if (!c.loggedOutMarker.empty()) {
      EXPECT_EQ(good.body.find(c.loggedOutMarker), std::string::npos);
    }
    EXPECT_FALSE(good.body.empty());
    for (const char *cookie : {"", "wrong"}) {
      cookies_ = loggedIn;
      // The empty text stands for no cookie at all, the other for a cookie with a wrong value.
      if (*cookie) cookies_["wxsid"] = cookie; else cookies_.erase("wxsid");
      const Answer refused = c.request();
      if (c.loggedOutMarker.empty()) {
        EXPECT_TRUE(refused.body.empty());
      } else {
        EXPECT_NE(refused.body.find(c.loggedOutMarker), std::string::npos) << refused.body;
      }
      EXPECT_EQ(refused.body.find("\"Ret\": 0"), std::string::npos);
    }
  }
  cookies_ = loggedIn;
}

}  // namespace
}  // namespace simtest
