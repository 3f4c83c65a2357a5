// webwxgetcontact, webwxinit and the head images, read the way the program
// reads them, and the session gate in front of every API.
#include <functional>
#include <set>

#include "tests/sim/jpeg_reader.h"
#include "directory/contact_directory.h"
#include "service/contact_records.h"
#include "service/sync_answer.h"
#include "service/user_profile.h"
#include "service/value_scan.h"
#include "tests/sim/core_text.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

class DirectoryTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(LogIn().empty());
  }
  nlohmann::json Contacts() { return Control("/api/contacts"); }
  // The directory's records as the program reads a page of it.
  static std::vector<ContactRecord> Records(const std::string &body) {
    ContactPage page;
    EXPECT_TRUE(ReadContactPage(body, page));
    return page.contacts;
  }
  std::vector<ContactRecord> ReadDirectory() {
    return Records(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1").body);
  }
  static CUserProfile Profile(const std::string &utf8Text, size_t pos) {
    CUserProfile profile;
    ScanProfileChain(utf8Text, pos, profile);
    return profile;
  }
};

TEST_F(DirectoryTest, EveryContactReadsBackAsARecord) {
  const Answer answer = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=17975921995");
  EXPECT_NE(answer.body.find("\n\"MemberList\": [],\n"), std::string::npos);
  const std::vector<ContactRecord> d = Records(answer.body);
  const nlohmann::json expected = Contacts()["contacts"];
  ASSERT_EQ(d.size(), expected.size());
  std::set<std::string> uins;
  bool sawEscapes = false, sawRemark = false;
  for (size_t i = 0; i < d.size(); ++i) {
    SCOPED_TRACE("contact " + std::to_string(i));
    EXPECT_EQ(d[i].uin, expected[i]["uin"]);
    EXPECT_EQ(d[i].userName, expected[i]["userName"]);
    EXPECT_EQ(d[i].nickName, Local(expected[i]["nickName"]));
    EXPECT_EQ(d[i].remarkName, Local(expected[i]["remarkName"]));
    EXPECT_TRUE(IsServicePath(d[i].headImgUrl)) << d[i].headImgUrl;
    uins.insert(d[i].uin);
    sawEscapes |= expected[i]["nickName"].get<std::string>().find_first_of("\"\\") != std::string::npos;
    sawRemark |= !d[i].remarkName.empty();

    EXPECT_EQ(d[i].sex, std::to_string(expected[i]["sex"].get<int>()));
    EXPECT_EQ(d[i].signature, Local(expected[i]["signature"]));
    EXPECT_EQ(d[i].province, Local(expected[i]["province"]));
    EXPECT_EQ(d[i].city, Local(expected[i]["city"]));
  }
  EXPECT_EQ(uins.size(), d.size()) << "Uins are distinct";
  EXPECT_TRUE(sawEscapes) << "some nickname needs JSON escapes";
  EXPECT_TRUE(sawRemark);
}

TEST_F(DirectoryTest, AccountSizeChangesAndStaysDeterministic) {
  const std::string first = Contacts()["contacts"][0].dump();
  Control("/api/account", {{"contacts", 10000}});
  const std::vector<ContactRecord> d = ReadDirectory();
  ASSERT_EQ(d.size(), 10000u);
  std::set<std::string> uinSet, userNameSet;
  for (const ContactRecord &c : d) uinSet.insert(c.uin), userNameSet.insert(c.userName);
  EXPECT_EQ(uinSet.size(), 10000u);
  EXPECT_EQ(userNameSet.size(), 10000u);
  std::set<std::string> sexes;
  const nlohmann::json all = Contacts();
  for (const auto &c : all["contacts"]) sexes.insert(std::to_string(c["sex"].get<int>()));
  EXPECT_EQ(sexes, (std::set<std::string>{"0", "1", "2"}));
  EXPECT_EQ(all["contacts"][0].dump(), first);
  EXPECT_EQ(Control("/api/account", {{"contacts", 10001}})["ok"], false);
}

// The service allows two contacts with one Uin; their user names and names stay their own.
TEST_F(DirectoryTest, ContactsCanShareAUin) {
  ASSERT_EQ(Control("/api/account", {{"contacts", 6}, {"sharedUin", {3, 5}}})["ok"], true);
  const std::vector<ContactRecord> d = ReadDirectory();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[3].uin, d[5].uin);
  std::set<std::string> shared;
  for (const ContactRecord &c : d) shared.insert(c.uin);
  EXPECT_EQ(shared.size(), 5u);
  EXPECT_NE(d[3].userName, d[5].userName);
  EXPECT_NE(d[3].nickName, d[5].nickName);
  EXPECT_EQ(Control("/api/account", {{"contacts", 6}, {"sharedUin", {3, 6}}})["ok"], false);
}

TEST_F(DirectoryTest, InitGivesTheSyncKeysAndTheOwnProfile) {
  const Answer init = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=17975921995");
  const nlohmann::json keys = State()["syncKeys"];
  const auto all = ScanEveryValue(init.body, KeyText("Val"), 7, '\n');
  ASSERT_EQ(all.size(), 4u) << "four keys, as the service sends";
  SyncKeys held;
  ASSERT_TRUE(ReadSyncKeys(init.body, held));
  const std::string vals[] = {held.Val("1"), held.Val("2"), held.Val("3")};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(vals[i], keys[i]["Val"].dump());
  const auto self = Contacts()["self"];
  const size_t user = init.body.find("\"User\":");
  ASSERT_NE(user, std::string::npos);
  const CUserProfile p = Profile(init.body, user);
  EXPECT_EQ(p.uin, self["uin"]);
  EXPECT_EQ(p.userName, self["userName"]);
  EXPECT_EQ(p.nickName, Local(self["nickName"]));
  EXPECT_TRUE(IsServicePath(p.headImgUrl));
  EXPECT_EQ(p.remarkName, "");
  EXPECT_EQ(p.sex, MapSex(std::to_string(self["sex"].get<int>())));
  EXPECT_EQ(p.signature, Local(self["signature"]));
  EXPECT_EQ(p.province, Local(self["province"]));
  EXPECT_EQ(p.city, Local(self["city"]));
}

TEST_F(DirectoryTest, HeadImagesAreDistinctJpegsAndTheOwnOneToo) {
  const std::vector<ContactRecord> d = ReadDirectory();
  const Answer init = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1");
  std::vector<std::string> urls = {Profile(init.body, init.body.find("\"User\":")).headImgUrl};
  for (size_t i = 0; i < 6; ++i) urls.push_back(d[i].headImgUrl);
  std::set<std::string> images;
  for (const std::string &url : urls) {
    const Answer image = Get(ports().web, url);
    GreyImage grey;
    ASSERT_TRUE(DecodeJpeg(image.body, grey)) << url;
    EXPECT_EQ(grey.width, 64);
    images.insert(image.body);
  }
  EXPECT_EQ(images.size(), urls.size());

  Control("/api/head-delay", {{"ms", 400}});
  const auto start = std::chrono::steady_clock::now();
  Get(ports().web, urls[1]);
  EXPECT_GE(Elapsed(start).count(), 400);
}

// Without the session cookie every API answers as for a session that has ended.
TEST_F(DirectoryTest, SessionGateGuardsEveryApi) {
  const nlohmann::json keys = State()["syncKeys"];
  const std::string icon = ReadDirectory().at(0).headImgUrl;
  struct Case {
    const char *name;
    std::function<Answer()> request;
    std::string loggedOutMarker;
  };
  const std::string sendBody = "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ +
                               "\",\"DeviceID\":\"e829323553833479\"},\"Msg\":{\"FromUserName\":\"" +
                               State()["userName"].get<std::string>() + "\",\"ToUserName\":\"" +
                               Control("/api/contacts")["contacts"][0]["userName"].get<std::string>() +
                               "\",\"Type\":1,\"Content\":\"x\",\"ClientMsgId\":1,\"LocalID\":1}}";
  const std::vector<Case> cases = {
      {"webwxgetcontact", [&] { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1"); }, "\"Ret\": 1101"},
      {"webwxinit", [&] { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1"); }, "\"Ret\": 1101"},
      {"webwxgeticon", [&] { return Get(ports().web, icon); }, ""},
      {"webwxsync", [&] { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=1", SyncBody(keys)); }, "\"Ret\": 1101"},
      {"webwxsendmsg", [&] { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid_ + "&r=1", sendBody); }, "\"Ret\": 1101"},
      {"synccheck", [&] { return Post(ports().push, SyncCheckPath(keys), SyncCheckBody(keys)); }, "window.synccheck={\"retcode\":\"1101\",\"selector\":\"0\"}"},
  };
  const auto loggedIn = cookies_;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cookies_ = loggedIn;
    const Answer good = c.request();
    if (!c.loggedOutMarker.empty()) {
      EXPECT_EQ(good.body.find(c.loggedOutMarker), std::string::npos);
    }
    EXPECT_FALSE(good.body.empty());
    for (const char *cookie : {"", "wrong"}) {
      cookies_ = loggedIn;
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
