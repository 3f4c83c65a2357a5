// The values vesk-sim hands out have the real service's shapes, and a value
// that comes back changed is answered as the service answers an unknown one
// and recorded as a protocol fault.
#include <functional>
#include <regex>
#include <set>

#include "service/value_scan.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

class ShapesTest : public SimTest {
 protected:
  // Loads a fresh login page and cuts the uuid out of its QR image address, between the path and
  // the question mark.
  std::string NewUuid() {
    const Answer page = Get(ports().login, "/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=x");
    return CutValue(page.body, "src=\"/qrcode/", '?');
  }
  size_t FaultCount() { return Control("/api/protocol-faults")["faults"].size(); }
  // Needs at least one recorded fault, since back() on an empty array is undefined.
  nlohmann::json LastFault() { return Control("/api/protocol-faults")["faults"].back(); }
};

TEST_F(ShapesTest, ValuesHaveTheServicesShapes) {
  // The server is shared between tests, so the check at the end compares with this count and not
  // with zero.
  const size_t faultsBefore = FaultCount();
  std::set<std::string> uuids;
  bool special = false;
  for (int i = 0; i < 6; ++i) {
    const std::string uuid = NewUuid();
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[A-Za-z0-9+/]{10}=="))) << uuid;
    // One uuid out of the six with a + or / is enough; these are the characters that URL encoding
    // would change.
    special |= uuid.find_first_of("+/") != std::string::npos;
    uuids.insert(uuid);
  }
  EXPECT_EQ(uuids.size(), 6u) << "a new uuid per login page";
  EXPECT_TRUE(special) << "uuids with + or / must come up";

  ASSERT_FALSE(LogIn().empty());
  EXPECT_TRUE(std::regex_match(sid_, std::regex("[A-Za-z0-9+/]{16}"))) << sid_;
  EXPECT_NE(sid_.find('+'), std::string::npos) << sid_;
  EXPECT_NE(sid_.find('/'), std::string::npos) << sid_;
  // Nine or ten digits without a leading zero.
  EXPECT_TRUE(std::regex_match(uin_, std::regex("[1-9][0-9]{8,9}"))) << uin_;

  const nlohmann::json account = Control("/api/contacts");
  // The account's own name has 64 hex digits after the @, a contact's name has 32.
  EXPECT_TRUE(std::regex_match(account["self"]["userName"].get<std::string>(), std::regex("@[0-9a-f]{64}")));
  std::set<size_t> uinLengths;
  std::set<std::string> displayNames;
  bool sharedName = false, latin = false, digits = false;
  for (const nlohmann::json &c : account["contacts"]) {
    const std::string uin = c["uin"], userName = c["userName"], nick = c["nickName"], remark = c["remarkName"];
    EXPECT_TRUE(std::regex_match(userName, std::regex("@[0-9a-f]{32}"))) << userName;
    EXPECT_TRUE(std::regex_match(uin, std::regex("[1-9][0-9]{8,9}"))) << uin;
    uinLengths.insert(uin.size());
    // The displayed name is the remark, or the nickname when there is no remark. A failed insert
    // means that two contacts show the same name.
    sharedName |= !displayNames.insert(remark.empty() ? nick : remark).second;
    latin |= std::regex_search(nick, std::regex("[A-Za-z]"));
    digits |= std::regex_search(nick, std::regex("[0-9]"));
  }
  // Both lengths must occur among the contacts, so code that assumes one fixed length is put to
  // the test.
  EXPECT_EQ(uinLengths, (std::set<size_t>{9, 10}));
  EXPECT_TRUE(sharedName && latin && digits);

  // Sync keys of nine and ten digits that grow with every sync.
  nlohmann::json keys = State()["syncKeys"];
  for (int sync = 0; sync < 4; ++sync) {
    Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsync?sid=" + sid_ + "&r=1", SyncBody(keys));
    const nlohmann::json next = State()["syncKeys"];
    for (size_t i = 0; i < 3; ++i) {
      // Compared as numbers, because growth from 999999999 to 1000000000 would look like a
      // decrease in a text comparison.
      EXPECT_GT(next[i]["Val"].get<uint64_t>(), keys[i]["Val"].get<uint64_t>());
      EXPECT_TRUE(std::regex_match(next[i]["Val"].dump(), std::regex("[1-9][0-9]{8,9}")));
    }
    // The next round must send the newest keys and measure growth against them.
    keys = next;
  }
  EXPECT_EQ(FaultCount(), faultsBefore) << Control("/api/protocol-faults").dump();
}

// Each request once with the values as handed out (understood, no fault) and
// once with one value changed the way a client might change it.
TEST_F(ShapesTest, AChangedValueIsAnsweredAsUnknownAndRecorded) {
  std::string uuid = NewUuid();
  while (uuid.find_first_of("+/") == std::string::npos) uuid = NewUuid();
  // Percent-encodes just the three special base64 characters: ab+/== becomes ab%2B%2F%3D%3D.
  auto encoded = [](std::string v) {
    std::string out;
    for (char c : v) out += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    return out;
  };
  const std::string poll = "/cgi-bin/mmwebwx-bin/login?tip=1&_=1&uuid=";
  EXPECT_EQ(Get(ports().login, "/qrcode/" + uuid + "?t=webwx").status, 200);
  EXPECT_EQ(Get(ports().login, "/qrcode/" + encoded(uuid) + "?t=webwx").status, 404);
  EXPECT_NE(LastFault()["what"].get<std::string>().find("path uuid"), std::string::npos);
  // The count is taken anew because the encoded path above has already added a fault.
  const size_t afterPath = FaultCount();
  EXPECT_EQ(Get(ports().login, poll + encoded(uuid)).body, "window.code=400;");
  EXPECT_EQ(FaultCount(), afterPath + 1);
  // The fault holds the target exactly as sent, still encoded. This works because Exchange turns
  // off the client's own URL encoding.
  EXPECT_EQ(LastFault()["request"], "GET " + poll + encoded(uuid));

  // LogIn fetches a login page of its own, so the uuid held here is not the one that gets
  // confirmed.
  ASSERT_FALSE(LogIn().empty());
  // The uuid before this login has expired: answered 400, but it was handed out.
  const size_t beforeExpired = FaultCount();
  EXPECT_EQ(Get(ports().login, poll + uuid).body, "window.code=400;");
  EXPECT_EQ(FaultCount(), beforeExpired);

  // This snapshot serves all the cases below, so a later case may send keys that an earlier sync
  // has already replaced and still expects them to be understood.
  const nlohmann::json keys = State()["syncKeys"];
  const std::string me = State()["userName"];
  const std::string peer = Control("/api/contacts")["contacts"][0]["userName"];
  const std::string sync = "/cgi-bin/mmwebwx-bin/webwxsync?r=1&sid=";
  auto sendBody = [&](const std::string &sid, const std::string &to) {
    return "{\"BaseRequest\":{\"Uin\":" + uin_ + ",\"Sid\":\"" + sid + "\",\"DeviceID\":\"e829323553833479\"},"
           "\"Msg\":{\"FromUserName\":\"" + me + "\",\"ToUserName\":\"" + to +
           "\",\"Type\":1,\"Content\":\"x\",\"ClientMsgId\":1,\"LocalID\":1}}";
  };
  nlohmann::json otherKeys = keys;
  // Just the third key is altered; the first two stay as handed out, so one wrong key has to be
  // enough for a refusal.
  otherKeys[2]["Val"] = keys[2]["Val"].get<uint64_t>() + 1000000;
  const std::string head =
      CutValue(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1").body, "\"HeadImgUrl\": \"", '"');
  // The address must contain the peer's name, otherwise the replacement in the head image case
  // would change nothing and that case would prove nothing.
  ASSERT_NE(head.find("&username=" + peer + "&skey=@crypt_"), std::string::npos) << head;
  // One request in two forms: false sends the values as handed out, true alters one of them. An
  // empty unknownAnswer means that the changed request must get an empty body.
  struct Case {
    const char *name;
    std::function<Answer(bool changed)> request;
    std::string unknownAnswer;  // found in the answer to the changed request
  };
  // Each changed request alters a single place and leaves the rest valid: the encoded sid goes
  // into the query while the body keeps the plain one, and the altered sync check key goes into
  // the path while the body keeps the real keys. The head image case cuts the 33-character name to
  // 32, losing its last hex digit.
  const std::vector<Case> cases = {
      {"sync query sid", [&](bool c) { return Post(ports().web, sync + (c ? encoded(sid_) : sid_), SyncBody(keys)); },
       "\"Ret\": 1101"},
      {"sync body key", [&](bool c) { return Post(ports().web, sync + sid_, SyncBody(c ? otherKeys : keys)); },
       "\"Ret\": 1101"},
      {"send recipient",
       [&](bool c) { return Post(ports().web, "/cgi-bin/mmwebwx-bin/webwxsendmsg?r=1&sid=" + sid_,
                                 sendBody(sid_, c ? "@" + std::string(32, '0') : peer)); },
       "\"Ret\": 1101"},
      {"head image user name",
       [&](bool c) { return Get(ports().web, c ? ReplaceAll(head, peer, peer.substr(0, 32)) : head); },
       ""},
      {"sync check key",
       [&](bool c) { return Post(ports().push, SyncCheckPath(c ? otherKeys : keys), SyncCheckBody(keys)); },
       "\"retcode\":\"1101\""},
      {"cookie wxsid",
       [&](bool c) {
         // The cookies are fixture state that goes out with each request, so the altered wxsid is
         // put back before anything else is sent. The sid_ member is not touched.
         const auto kept = cookies_;
         if (c) cookies_["wxsid"] = encoded(sid_);
         const Answer a = Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxinit?r=1");
         cookies_ = kept;
         return a;
       },
       "\"Ret\": 1101"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = FaultCount();
    const Answer good = c.request(false);
    // The unchanged request goes first and must add no fault, which shows that the fault counted
    // further down comes from the change alone.
    EXPECT_EQ(FaultCount(), before) << Control("/api/protocol-faults").dump();
    EXPECT_FALSE(good.body.empty());
    // An empty text is found in any body, so the search makes sense just for cases that name an
    // answer.
    if (!c.unknownAnswer.empty()) {
      EXPECT_EQ(good.body.find(c.unknownAnswer), std::string::npos) << good.body;
    }
    const Answer changed = c.request(true);
    EXPECT_EQ(FaultCount(), before + 1);
    if (c.unknownAnswer.empty()) {
      EXPECT_TRUE(changed.body.empty());
    } else {
      EXPECT_NE(changed.body.find(c.unknownAnswer), std::string::npos) << changed.body;
    }
  }
  EXPECT_TRUE(State()["loggedIn"].get<bool>()) << "a changed value does not end the session";
}

TEST_F(ShapesTest, LatencyHoldsEveryAnswerBack) {
  Control("/api/latency", {{"ms", 300}});
  // The clock starts after the control call has returned, so its own duration does not count. Only
  // a lower bound is checked, as a slow machine may take longer.
  const auto start = std::chrono::steady_clock::now();
  NewUuid();
  EXPECT_GE(Elapsed(start).count(), 300);
  Control("/api/latency", {{"ms", 0}});
  EXPECT_EQ(State()["latencyMs"], 0);
  // A negative delay must be refused by the control interface.
  EXPECT_EQ(Control("/api/latency", {{"ms", -5}})["ok"], false);
}

}  // namespace
}  // namespace simtest
