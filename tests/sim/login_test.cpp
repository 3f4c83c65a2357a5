// The QR-code login as the program runs it: page, picture, both polls, the
// redirect and its cookies.
#include <qrencode.h>

#include <thread>

#include "tests/sim/jpeg_reader.h"
#include "service/value_scan.h"
#include "tests/sim/sim_fixture.h"

namespace simtest {
namespace {

using Clock = std::chrono::steady_clock;

// The tests walk the login by hand: StartLogin opens a page and gives its uuid, and Poll asks how
// that uuid stands.
class LoginTest : public SimTest {
 protected:
  // The uuid is cut from the picture's address in the page, between "/qrcode/" and the question
  // mark.
  std::string StartLogin() {
    const Answer page = Get(ports().login, "/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=https://localhost/cgi-bin/mmwebwx-bin/webwxnewloginpage");
    EXPECT_EQ(page.status, 200);
    return CutValue(page.body, "src=\"/qrcode/", '?');
  }
  // With tip 1 the poll waits for the scan, with tip 0 for the confirmation.
  Answer Poll(const std::string &uuid, int tip) {
    return Get(ports().login, "/cgi-bin/mmwebwx-bin/login?uuid=" + uuid + "&tip=" + std::to_string(tip) + "&_=17975921995");
  }
};

TEST_F(LoginTest, LoginPageNamesTheUuidThatTheQrImageEncodes) {
  const std::string uuid = StartLogin();
  ASSERT_EQ(uuid.size(), 12u);
  EXPECT_EQ(State()["uuid"], uuid);

  const Answer image = Get(ports().login, "/qrcode/" + uuid + "?t=webwx");
  EXPECT_EQ(image.headers.find("Content-Type")->second, "image/jpeg");
  GreyImage grey;
  ASSERT_TRUE(DecodeJpeg(image.body, grey));
  // Module by module, the picture is the QR code of the login URL.
  const std::string url = "https://localhost:" + std::to_string(ports().login) + "/l/" + uuid;
  // Version 0 lets the library choose the smallest code that holds the text. The service's picture
  // must have used the same URL and correction level, or the modules would differ.
  QRcode *code = QRcode_encodeString8bit(url.c_str(), 0, QR_ECLEVEL_M);
  ASSERT_NE(code, nullptr);
  // The picture has a quiet border of 4 modules on each side, hence the 8. A code of 29 modules at
  // scale 8 is (29 + 8) * 8 = 296 pixels wide.
  const int modules = code->width, scale = grey.width / (modules + 8);
  ASSERT_EQ(grey.width, (modules + 8) * scale);
  int wrong = 0;
  for (int y = 0; y < modules; ++y)
    for (int x = 0; x < modules; ++x) {
      // Samples the middle of the module, where blurring from JPEG compression at the edges
      // matters least. At scale 8 the first module is read at pixel 4 * 8 + 4 = 36 in both
      // directions.
      const bool dark = grey.pixels[((y + 4) * scale + scale / 2) * grey.width + (x + 4) * scale + scale / 2] < 128;
      // In libqrencode the lowest bit of a module is its colour, 1 for dark; the other bits
      // describe its role.
      wrong += dark != static_cast<bool>(code->data[y * modules + x] & 1);
    }
  QRcode_free(code);
  EXPECT_EQ(wrong, 0);

  EXPECT_EQ(Get(ports().login, "/qrcode/NoSuchUuid1?t=webwx").status, 404);
}

TEST_F(LoginTest, PollsAreHeldOpenAndEndInTime) {
  const std::string uuid = StartLogin();
  for (int tip : {1, 0}) {
    const auto start = Clock::now();
    const Answer waiting = Poll(uuid, tip);
    const auto took = Elapsed(start).count();
    EXPECT_EQ(waiting.body, "window.code=408;") << "tip=" << tip;
    // The 50 ms below the hold allow for timer differences between the two processes, the 1500 ms
    // above for a slow machine.
    EXPECT_GE(took, kHoldMs - 50) << "tip=" << tip;
    EXPECT_LT(took, kHoldMs + 1500) << "tip=" << tip;
  }
}

TEST_F(LoginTest, ScanAndConfirmEndTheWaitingPollsAtOnce) {
  const std::string uuid = StartLogin();
  auto start = Clock::now();
  // The phone acts from a second thread because the poll blocks this one. After 200 ms the poll is
  // already being held, so the test sees it woken and not merely answered.
  std::thread phone([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Control("/api/scan", nlohmann::json::object());
  });
  const Answer scanned = Poll(uuid, 1);
  phone.join();
  EXPECT_EQ(scanned.body, "window.code=201;");
  // The time includes the 200 ms before the scan and must still end well short of the hold.
  EXPECT_LT(Elapsed(start).count(), kHoldMs - 300);
  EXPECT_EQ(State()["login"], "scanned");

  // Before the confirmation the confirm poll holds no redirect.
  EXPECT_EQ(Poll(uuid, 0).body.find("window.redirect_uri="), std::string::npos);

  start = Clock::now();
  phone = std::thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Control("/api/confirm", nlohmann::json::object());
  });
  const Answer confirmed = Poll(uuid, 0);
  phone.join();
  EXPECT_LT(Elapsed(start).count(), kHoldMs - 300);
  // A search from the end limited to position 0 tests whether the text starts this way.
  EXPECT_EQ(confirmed.body.rfind("window.code=200;\nwindow.redirect_uri=\"", 0), 0u) << confirmed.body;
  const std::string redirect = CutValue(confirmed.body, "window.redirect_uri=\"", '"');
  const std::string webPage = "https://localhost:" + std::to_string(ports().web) + "/cgi-bin/mmwebwx-bin/webwxnewloginpage?ticket=";
  EXPECT_EQ(redirect.rfind(webPage, 0), 0u) << redirect;
  EXPECT_NE(redirect.find("&uuid=" + uuid + "&lang=zh_CN&scan="), std::string::npos);
  // A scan poll that comes after the confirmation gets the redirect answer,
  // as the real service gives it, not the scan again.
  EXPECT_EQ(Poll(uuid, 1).body, confirmed.body);
}

TEST_F(LoginTest, RedirectSetsSessionCookiesOnceAndTheSidIsTheWxsidCookie) {
  ASSERT_FALSE(LogIn().empty());
  EXPECT_EQ(cookies_.count("wxuin"), 1u);
  EXPECT_EQ(cookies_.count("webwx_data_ticket"), 1u);
  EXPECT_EQ(State()["sid"], sid_);
  EXPECT_EQ(State()["login"], "logged-in");
  EXPECT_EQ(uin_, State()["uin"]);

  // Cookies of this run only: no expiry, no domain (host-only on localhost).
  const std::string uuid = State()["uuid"];
  // The finished uuid still answers with its redirect, which gives the test the ticket that LogIn
  // has already used.
  const Answer again = Poll(uuid, 0);
  const std::string redirect = CutValue(again.body, "window.redirect_uri=\"", '"');
  const std::string path = redirect.substr(redirect.find("/cgi-bin"));
  const auto loggedIn = cookies_;
  // The old ticket is tried without cookies, as a client that holds nothing but the link would.
  cookies_.clear();
  const Answer reused = Get(ports().web, path);
  EXPECT_EQ(reused.headers.count("Set-Cookie"), 0u) << "a ticket is good for one login";
  EXPECT_NE(reused.body.find("<ret>1203</ret>"), std::string::npos);

  // With the cookies put back the contact request succeeds, so the reused ticket has not ended the
  // running session.
  cookies_ = loggedIn;
  EXPECT_NE(Get(ports().web, "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=1").body.find("\"Ret\": 0"), std::string::npos);
}

// The session's cookies last for the run; the long-lived ones, which a push
// login is sent with, for years.
TEST_F(LoginTest, SessionCookiesCarryNoExpiryTheLongLivedOnesDo) {
  LogIn();
  const std::string uuid = State()["uuid"];
  // A second login on a fresh uuid, looking at the raw Set-Cookie lines.
  const Answer page = Get(ports().login, "/qrlogin?appid=a&type=login&lang=zh_CN&redirect_uri=x");
  const std::string next = CutValue(page.body, "src=\"/qrcode/", '?');
  ASSERT_NE(next, uuid);
  EXPECT_EQ(Poll(uuid, 1).body, "window.code=400;") << "the earlier uuid has expired";
  Control("/api/scan", nlohmann::json::object());
  Control("/api/confirm", nlohmann::json::object());
  const std::string redirect = CutValue(Poll(next, 0).body, "window.redirect_uri=\"", '"');
  const Answer answer = Get(ports().web, redirect.substr(redirect.find("/cgi-bin")));
  std::vector<std::string> names;
  for (auto it = answer.headers.lower_bound("Set-Cookie"); it != answer.headers.upper_bound("Set-Cookie"); ++it) {
    const std::string name = it->second.substr(0, it->second.find('='));
    names.push_back(name);
    const bool longLived = name == "webwxuvid" || name == "webwx_auth_ticket";
    EXPECT_EQ(it->second.find("; Expires=") != std::string::npos, longLived) << it->second;
    EXPECT_EQ(it->second.find("Max-Age"), std::string::npos) << it->second;
    EXPECT_EQ(it->second.find("Domain"), std::string::npos) << it->second;
  }
  for (const char *name : {"wxsid", "wxuin", "webwx_data_ticket", "webwxuvid", "webwx_auth_ticket"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The code expires on the control call: a held poll ends with 400 at once,
// before the scan and after it, and the phone can no longer scan it; a new
// login page brings a code that works.
TEST_F(LoginTest, AnExpiredCodeEndsItsPollsWith400) {
  // Both states in which a code can wait are covered; the second round starts from a new page
  // because the first leaves its code expired.
  for (const bool scanned : {false, true}) {
    SCOPED_TRACE(scanned ? "after the scan" : "before the scan");
    const std::string uuid = StartLogin();
    if (scanned) Control("/api/scan", nlohmann::json::object());
    const auto start = Clock::now();
    std::thread phone([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(Control("/api/qr/expire", nlohmann::json::object())["ok"], true);
    });
    // Before the scan the scan poll is held, after it the confirm poll.
    const Answer expired = Poll(uuid, scanned ? 0 : 1);
    phone.join();
    EXPECT_EQ(expired.body, "window.code=400;");
    EXPECT_LT(Elapsed(start).count(), kHoldMs - 300);
    EXPECT_EQ(State()["login"], "expired");
    EXPECT_EQ(Control("/api/scan", nlohmann::json::object())["ok"], false);
    EXPECT_EQ(Control("/api/qr/expire", nlohmann::json::object())["ok"], false) << "nothing left to expire";
  }
  const std::string fresh = StartLogin();
  EXPECT_EQ(Control("/api/scan", nlohmann::json::object())["ok"], true);
  EXPECT_EQ(Poll(fresh, 1).body, "window.code=201;");
}

// --qr-expiry-s: a code expires by itself, also while its poll is held.
TEST_F(LoginTest, ACodeExpiresByItselfAfterTheGivenTime) {
  // A second service is started because the expiry is a start option. Its hold of 8000 ms is much
  // longer than the code's life of one second, so the two ends can be told apart.
  SimProcess quick("--qr-expiry-s 1 --hold-ms 8000");
  ASSERT_GT(quick.ports().login, 0);
  const Answer page = Get(quick.ports().login, "/qrlogin?appid=aj444q59h9l47rsijn&type=login&lang=zh_CN&redirect_uri=x");
  const std::string uuid = CutValue(page.body, "src=\"/qrcode/", '?');
  const auto start = Clock::now();
  const Answer held = Get(quick.ports().login, "/cgi-bin/mmwebwx-bin/login?uuid=" + uuid + "&tip=1&_=1");
  EXPECT_EQ(held.body, "window.code=400;");
  // The code's second starts with the page, a little before this clock does, so somewhat less than
  // 1000 ms may be measured.
  EXPECT_GE(Elapsed(start).count(), 700);
  EXPECT_LT(Elapsed(start).count(), 6000) << "the poll must end when the code expires, not at the end of the hold";
}

}  // namespace
}  // namespace simtest
