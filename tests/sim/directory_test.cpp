// webwxgetcontact, webwxinit and the head images, read the way the program
// reads them, and the session gate in front of every API.
#include <functional>
#include <set>

#include "tests/sim/jpeg_reader.h"
#include "tests/sim/scans.h"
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
};

TEST_F(DirectoryTest, EveryContactReadsBackFromItsEightLineGroup) {
  const Answer answer = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=17975921995");
  const auto groups = ReadContactGroups(answer.body);
  const nlohmann::json expected = Contacts()["contacts"];
  ASSERT_EQ(groups.size(), expected.size());
  std::set<std::string> uins;
  bool sawEscapes = false, sawRemark = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE("contact " + std::to_string(i));
    EXPECT_EQ(groups[i].uin, expected[i]["uin"]);
    EXPECT_EQ(groups[i].userName, expected[i]["userName"]);
    EXPECT_EQ(groups[i].nickName, expected[i]["nickName"]);
    EXPECT_EQ(groups[i].remarkName, expected[i]["remarkName"]);
    EXPECT_EQ(groups[i].headImgUrl.rfind("/cgi-bin/mmwebwx-bin/webwxgeticon?seq=", 0), 0u);
    uins.insert(groups[i].uin);
    sawEscapes |= groups[i].nickName.find_first_of("\"\\") != std::string::npos;
    sawRemark |= !groups[i].remarkName.empty();

    // The contact lookup: from "Uin": <uin>, the profile chain.
    const size_t at = answer.body.find("\"Uin\": " + groups[i].uin + ",");
    ASSERT_NE(at, std::string::npos);
    const auto profile = ScanProfile(answer.body, at);
    EXPECT_EQ(profile[0], groups[i].uin);
    EXPECT_EQ(profile[2], expected[i]["nickName"]);
    EXPECT_EQ(profile[5], std::to_string(expected[i]["sex"].get<int>()));
    EXPECT_EQ(profile[6], expected[i]["signature"]);
    EXPECT_EQ(profile[7], expected[i]["province"]);
    EXPECT_EQ(profile[8], expected[i]["city"]);
  }
  EXPECT_EQ(uins.size(), groups.size()) << "Uins are distinct";
  EXPECT_TRUE(sawEscapes) << "some nickname needs JSON escapes";
  EXPECT_TRUE(sawRemark);
  EXPECT_NE(answer.body.find("\n\"MemberList\": [],\n"), std::string::npos);
}

TEST_F(DirectoryTest, AccountSizeChangesAndStaysDeterministic) {
  const std::string first = Contacts()["contacts"][0].dump();
  Control("/api/account", {{"contacts", 5000}});
  const Answer big = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1");
  const auto groups = ReadContactGroups(big.body);
  ASSERT_EQ(groups.size(), 5000u);
  std::set<std::string> uins, names;
  std::set<std::string> sexes;
  for (const auto &g : groups) uins.insert(g.uin), names.insert(g.userName);
  EXPECT_EQ(uins.size(), 5000u);
  EXPECT_EQ(names.size(), 5000u);
  const nlohmann::json all = Contacts();
  for (const auto &c : all["contacts"]) sexes.insert(std::to_string(c["sex"].get<int>()));
  EXPECT_EQ(sexes, (std::set<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Contacts()["contacts"][0].dump(), first);
  EXPECT_EQ(Control("/api/account", {{"contacts", 5001}})["ok"], false);
}

TEST_F(DirectoryTest, InitGivesTheSyncKeysAndTheOwnProfile) {
  const Answer init = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=17975921995");
  const nlohmann::json keys = State()["syncKeys"];
  const auto vals = ValValues(init.body, 10);
  ASSERT_EQ(vals.size(), 4u) << "four keys, as the service sends";
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(vals[i], keys[i]["Val"].dump());
  const auto self = Contacts()["self"];
  const size_t user = init.body.find("\"User\":");
  ASSERT_NE(user, std::string::npos);
  const auto profile = ScanProfile(init.body, user);
  EXPECT_EQ(profile[0], self["uin"]);
  EXPECT_EQ(profile[1], self["userName"]);
  EXPECT_EQ(profile[2], self["nickName"]);
  EXPECT_EQ(profile[3].rfind("/cgi-bin/mmwebwx-bin/webwxgeticon?", 0), 0u);
  EXPECT_EQ(profile[4], "");
  EXPECT_EQ(profile[5], std::to_string(self["sex"].get<int>()));
  EXPECT_EQ(profile[6], self["signature"]);
  EXPECT_EQ(profile[7], self["province"]);
  EXPECT_EQ(profile[8], self["city"]);
}

TEST_F(DirectoryTest, HeadImagesAreDistinctJpegsAndTheOwnOneToo) {
  const Answer list = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1");
  const auto groups = ReadContactGroups(list.body);
  const Answer init = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1");
  std::vector<std::string> urls = {ScanProfile(init.body, init.body.find("\"User\":"))[3]};
  for (size_t i = 0; i < 6; ++i) urls.push_back(groups[i].headImgUrl);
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
  const std::string icon = ReadContactGroups(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1").body)[0].headImgUrl;
  struct Case {
    const char *name;
    std::function<Answer()> request;
    std::string loggedOutMarker;
  };
  const std::string sendBody = "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid_ +
                               "\",\"DeviceID\":\"e829323553833479\"},\"Msg\":{\"FromUserName\":\"a\",\"ToUserName\":\"b\","
                               "\"Type\":1,\"Content\":\"x\",\"ClientMsgId\":1,\"LocalID\":1}}";
  const std::vector<Case> cases = {
      {"webwxgetcontact", [&] { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1"); }, "\"Ret\": 1101"},
      {"webwxinit", [&] { return Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1"); }, "\"Ret\": 1101"},
      {"webwxgeticon", [&] { return Get(ports().web, icon); }, ""},
      {"webwxsync", [&] { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=1", SyncBody(keys)); }, "\"Ret\": 1101"},
      {"webwxsendmsg", [&] { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?sid=" + sid_ + "&r=1", sendBody); }, "\"Ret\": 1101"},
      {"synccheck", [&] { return Post(ports().push, SyncCheckPath(keys), "{}"); }, "window.synccheck={\"retcode\":\"1101\",\"selector\":\"0\"}"},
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
