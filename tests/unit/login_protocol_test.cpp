#include "service/login_protocol.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "pacing/retry_delay.h"
#include "pacing/start_budget.h"
#include "pacing/start_spacing.h"
#include "temp_folder.h"

namespace {

TEST(LoginCuts, UuidRedirectAndSid) {
    EXPECT_EQ(CutLoginUuid("<img class=\"img\" src=\"/qrcode/gYm_4Q==?t=webwx&x=1\">"), "gYm_4Q==");
    EXPECT_EQ(CutLoginUuid("no marker"), "");
    EXPECT_EQ(CutRedirectUrl("window.code=200;\nwindow.redirect_uri=\"https://localhost:18442/cgi-bin/mmwebwx-bin/"
                             "webwxnewloginpage?ticket=t&uuid=u\";"),
              "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxnewloginpage?ticket=t&uuid=u");
    EXPECT_EQ(CutRedirectUrl("window.redirect_uri=https://x"), "");
    const std::pair<const char*, const char*> sids[] = {
        {"wxuin=2183; wxsid=abc", "abc"},
        {"wxsid=abc; wxuin=2183", "abc"},
        {"webwx_data_ticket=t; wxsid=s1; wxuin=2", "s1"},
        {"oldwxsid=bad; wxsid=good", "good"},
        {"oldwxsid=bad", ""},
        {"", ""},
    };
    for (const auto& c : sids) {
        EXPECT_EQ(CutSid(c.first), c.second) << c.first;
    }
}

TEST(RedirectTrust, OnlyHttpsToTheServiceDomainOrItsSubdomains) {
    const std::pair<const char*, bool> cases[] = {
        {"https://localhost/p", true},
        {"https://localhost:18442/cgi-bin/mmwebwx-bin/webwxnewloginpage?ticket=1", true},
        {"https://LOCALHOST:18442/x", true},
        {"HTTPS://wx.localhost/x", true},
        {"https://localhost", true},
        {"https://localhost?x=1", true},
        {"http://localhost/p", false},
        {"https://localhost.evil.com/p", false},
        {"https://evil.com/?localhost", false},
        {"https://evil.com/localhost", false},
        {"https://evillocalhost/p", false},
        {"https://localhost@evil.com/", false},
        {"https://evil.com@localhost/", false},
        {"https://localhost:443@evil.com/", false},
        {"https://localhost:/p", false},
        {"https://localhost:99999999/p", false},
        {"https://localhost:12a/p", false},
        {"https://.localhost/p", false},
        {"https://evil.com\\@localhost/", false},
        {"https://localhost/p\r\nX-Evil: 1", false},
        {"https://[::1]/p", false},
        {"https://", false},
        {"", false},
        {"javascript:alert(1)//https://localhost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTrustedRedirect(c.first, "localhost"), c.second) << c.first;
    }
    EXPECT_TRUE(IsTrustedRedirect("https://login.wx.qq.com/x", "qq.com"));
    EXPECT_FALSE(IsTrustedRedirect("https://localhost/x", ""));
}

TEST(FetchLoginQrCode, KeepsTheUuidAndWritesVeskJpg) {
    TempProgramFolder folder;
    folder.Write("vesk.jpg", "an old QR code from an earlier run, longer");
    FakeSession s;
    s.fake->Answer("<img src=\"/qrcode/u-1==?t=webwx\">");
    s.fake->Answer("\xFF\xD8\xFFQR JPEG");
    ASSERT_TRUE(FetchLoginQrCode(s.session));
    EXPECT_EQ(s.session.uuid, "u-1==");
    ASSERT_EQ(s.fake->requests.size(), 2u);
    EXPECT_EQ(s.fake->requests[1].url, "https://localhost:18441/qrcode/u-1==?t=webwx");
    EXPECT_EQ(s.fake->requests[1].kind, TransferKind::Binary);
    EXPECT_EQ(folder.Read("vesk.jpg"), "\xFF\xD8\xFFQR JPEG");

    // A page without the uuid or a failed request leaves no stale code behind.
    for (const ScriptedAnswer& page : {ScriptedAnswer{true, "no uuid"}, ScriptedAnswer{false, ""}}) {
        FakeSession again;
        again.fake->script.push_back(page);
        folder.Write("vesk.jpg", "old");
        EXPECT_FALSE(FetchLoginQrCode(again.session));
        EXPECT_EQ(again.session.uuid, "");
        EXPECT_EQ(folder.Read("vesk.jpg"), "");
    }
}

// A new code for an expired one: the new picture replaces the old one whole
// only when it has come, and the session then polls with the new uuid.
TEST(LoadLoginQrCode, ReplacesTheCodeAndTheUuidOnlyWhenTheNewOneHasCome) {
    TempProgramFolder folder;
    folder.Write("vesk.jpg", "OLD QR JPEG");
    FakeSession s;
    s.session.uuid = "gZYx3ZmWXA==";
    s.fake->Answer("<img src=\"/qrcode/4ZBg+x5H/w==?t=webwx\">");
    s.fake->Answer("\xFF\xD8\xFFNEW QR");
    ASSERT_TRUE(LoadLoginQrCode(s.session));
    EXPECT_EQ(s.session.uuid, "4ZBg+x5H/w==");
    EXPECT_EQ(s.fake->requests[1].url, "https://localhost:18441/qrcode/4ZBg+x5H/w==?t=webwx");
    EXPECT_EQ(folder.Read("vesk.jpg"), "\xFF\xD8\xFFNEW QR");

    struct Failure {
        const char* what;
        std::vector<ScriptedAnswer> answers;
    };
    const Failure failures[] = {
        {"page not fetched", {ScriptedAnswer{false, ""}}},
        {"page without uuid", {ScriptedAnswer{true, "<html>busy</html>"}}},
        {"image not fetched", {ScriptedAnswer{true, "src=\"/qrcode/Qb+Yk/9xzw==?"}, ScriptedAnswer{false, ""}}},
        {"an error page for the image", {ScriptedAnswer{true, "src=\"/qrcode/Qb+Yk/9xzw==?"},
                                         ScriptedAnswer{true, "<html>502 Bad Gateway</html>"}}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        FakeSession again;
        again.session.uuid = "4ZBg+x5H/w==";
        for (const ScriptedAnswer& a : f.answers) {
            again.fake->script.push_back(a);
        }
        EXPECT_FALSE(LoadLoginQrCode(again.session));
        EXPECT_EQ(again.session.uuid, "4ZBg+x5H/w==");
        EXPECT_EQ(folder.Read("vesk.jpg"), "\xFF\xD8\xFFNEW QR");
        EXPECT_FALSE(folder.Exists("vesk.jpg.tmp"));
    }
}

TEST(LoginPolls, ResultsOfTheScanAndConfirmationPolls) {
    FakeSession s;
    s.session.uuid = "u1";
    s.fake->Answer("window.code=408;");
    s.fake->Answer("window.code=201;");
    s.fake->Fail();
    s.fake->Answer("window.code=400;");
    // Confirmed before this poll: the service answers it with the redirect.
    s.fake->Answer("window.code=200;\nwindow.redirect_uri=\"https://localhost:18442/x?ticket=9&scan=1766000000\";");
    EXPECT_EQ(PollForScan(s.session), PollResult::Waiting);
    EXPECT_EQ(PollForScan(s.session), PollResult::Done);
    EXPECT_EQ(PollForScan(s.session), PollResult::NetworkError);
    EXPECT_EQ(PollForScan(s.session), PollResult::Expired);
    EXPECT_EQ(PollForScan(s.session), PollResult::Done);
    EXPECT_EQ(s.fake->requests[0].url.rfind("https://localhost:18441/cgi-bin/mmwebwx-bin/login?uuid=u1&tip=1&_=", 0),
              0u);

    std::string redirect = "old";
    s.fake->Answer("window.code=201;");
    s.fake->Answer("window.code=200;\nwindow.redirect_uri=\"https://localhost.evil.com/steal\";");
    s.fake->Answer("window.code=200;\nwindow.redirect_uri=\"https://localhost:18442/new?ticket=1\";");
    s.fake->Fail();
    s.fake->Answer("window.code=400;");
    EXPECT_EQ(PollForConfirmation(s.session, redirect), PollResult::Waiting);
    EXPECT_EQ(PollForConfirmation(s.session, redirect), PollResult::BadRedirect);
    EXPECT_EQ(redirect, "");
    EXPECT_EQ(PollForConfirmation(s.session, redirect), PollResult::Done);
    EXPECT_EQ(redirect, "https://localhost:18442/new?ticket=1");
    EXPECT_EQ(PollForConfirmation(s.session, redirect), PollResult::NetworkError);
    EXPECT_EQ(PollForConfirmation(s.session, redirect), PollResult::Expired);
    EXPECT_NE(s.fake->requests[5].url.find("login?uuid=u1&tip=0&_="), std::string::npos);
}

// A whole directory of no contacts: a login takes only a whole one.
const char kNoContacts[] = "{\"BaseResponse\": {\"Ret\": 0, \"ErrMsg\": \"\"}, \"MemberCount\": 0, "
                           "\"MemberList\": [], \"Seq\": 0}";

TEST(CompleteLogin, OpensTheRedirectKeepsTheSidSkeyAndPassTicketAndDownloadsContacts) {
    TempProgramFolder folder;
    FakeSession s;
    LoginRefusal refusal;
    s.fake->cookies = "wxuin=2183; wxsid=S1d; webwx_data_ticket=t";
    s.fake->Answer("<error><ret>0</ret><message></message><skey>@crypt_1f_ab</skey><wxsid>S1d</wxsid>"
                   "<pass_ticket>pt%2B1</pass_ticket></error>");
    s.fake->Answer(kNoContacts);   // webwxgetcontact
    ASSERT_EQ(CompleteLogin(s.session, "https://localhost:18442/new?ticket=1", refusal), PollResult::Done);
    EXPECT_EQ(s.session.sid, "S1d");
    EXPECT_EQ(s.session.skey, "@crypt_1f_ab");
    EXPECT_EQ(s.session.passTicket, "pt%2B1") << "kept as the page gives it, as every request names it";
    EXPECT_EQ(s.fake->requests[0].method, "OPEN");
    EXPECT_EQ(s.fake->cookieUrls, std::vector<std::string>{"https://localhost:18442/new?ticket=1"});
    EXPECT_NE(folder.Read("contact.dat").find("\"MemberCount\": 0"), std::string::npos);

    // A directory that is not whole is no login yet: it is asked again.
    FakeSession cut;
    cut.fake->Answer("");
    cut.fake->Answer("{contacts}");
    EXPECT_EQ(CompleteLogin(cut.session, "https://localhost:18442/new?ticket=1", refusal), PollResult::NetworkError);

    FakeSession broken;
    broken.fake->Fail();
    EXPECT_EQ(CompleteLogin(broken.session, "https://localhost/x", refusal), PollResult::NetworkError);
    EXPECT_EQ(broken.session.sid, "");
}

TEST(CompleteLogin, EveryRedirectHopIsCheckedBeforeItIsOpened) {
    TempProgramFolder folder;
    FakeSession s;
    LoginRefusal refusal;
    s.fake->cookies = "wxsid=S2";
    s.fake->redirects = {{"https://localhost/a", "https://web.localhost:9/b"}, {"https://web.localhost:9/b", "https://localhost/c"}};
    for (const char* answer : {"", "", "", kNoContacts}) s.fake->Answer(answer);
    ASSERT_EQ(CompleteLogin(s.session, "https://localhost/a", refusal), PollResult::Done);
    ASSERT_EQ(s.fake->requests.size(), 4u);  // three hops, then the contact directory
    EXPECT_EQ(s.fake->requests[2].url, "https://localhost/c");
    EXPECT_EQ(s.fake->cookieUrls, std::vector<std::string>{"https://localhost/c"});
    EXPECT_EQ(s.session.sid, "S2");

    const std::pair<const char*, std::string> refused[] = {
        {"plain http", "http://localhost/c"},
        {"another domain", "https://evil.example/c"},
        {"look-alike", "https://evillocalhost/c"},
        {"userinfo", "https://localhost@evil.example/c"},
    };
    for (const auto& hop : refused) {
        FakeSession r;
        r.fake->cookies = "wxsid=S3";
        r.fake->redirects = {{"https://localhost/a", hop.second}};
        EXPECT_EQ(CompleteLogin(r.session, "https://localhost/a", refusal), PollResult::BadRedirect) << hop.first;
        EXPECT_EQ(r.fake->requests.size(), 1u) << hop.first << ": the hop is never opened";
        EXPECT_EQ(r.session.sid, "") << hop.first;
    }

    FakeSession loop;
    loop.fake->redirects = {{"https://localhost/a", "https://localhost/a"}};
    EXPECT_EQ(CompleteLogin(loop.session, "https://localhost/a", refusal), PollResult::BadRedirect);
    EXPECT_EQ(loop.fake->requests.size(), 11u);
}

// The service's refusal ends the login in its own words: no session is
// set and the contact directory is not asked for.
TEST(CompleteLogin, ARefusalGivesTheServicesMessageAndSetsNothing) {
    const struct {
        const char* page;
        const char* ret;
        std::string message;  // the program's text
    } cases[] = {
        {"<error><ret>1203</ret><message>\xE5\xBD\x93\xE5\x89\x8D\xE7\x99\xBB\xE5\xBD\x95\xE7\x8E\xAF\xE5\xA2"
         "\x83\xE5\xBC\x82\xE5\xB8\xB8</message></error>",
         "1203", "当前登录环境异常"},
        {"<error><ret>1100</ret><message>a <b> c</message></error>", "1100", "a <b> c"},
        {"<error><ret>-1</ret></error>", "-1", ""},
    };
    for (const auto& c : cases) {
        TempProgramFolder folder;
        FakeSession s;
        s.fake->cookies = "wxsid=S9";
        s.fake->Answer(c.page);
        LoginRefusal refusal;
        EXPECT_EQ(CompleteLogin(s.session, "https://localhost/a", refusal), PollResult::Refused) << c.page;
        EXPECT_EQ(refusal.ret, c.ret);
        EXPECT_EQ(refusal.message, c.message);
        EXPECT_EQ(s.session.sid, "");
        EXPECT_EQ(s.fake->requests.size(), 1u) << "no contact directory after a refusal";
    }
    EXPECT_FALSE(CutLoginRefusal("<error><ret>0</ret><skey>k</skey></error>"));
    EXPECT_FALSE(CutLoginRefusal(""));
}

TEST(PushLogin, AnswersAreToldApartAndOnlyAnAskedLoginSetsTheUuid) {
    const SavedSession saved{"2183", {{"webwxuvid", "uv1"}, {"webwx_auth_ticket", "at+/="}}};
    const struct {
        bool made;
        const char* answer;
        PushLoginResult result;
        const char* uuid;
    } cases[] = {
        {true, "{\"ret\":\"0\",\"msg\":\"all ok\",\"uuid\":\"Q1+w/A==\"}", PushLoginResult::Asked, "Q1+w/A=="},
        {true, "{\n\"ret\": \"0\",\n\"uuid\": \"Q2\"\n}", PushLoginResult::Asked, "Q2"},
        {true, "{\"ret\":\"1\",\"msg\":\"fail\"}", PushLoginResult::Refused, ""},
        {true, "{\"ret\":\"0\",\"msg\":\"all ok\"}", PushLoginResult::Refused, ""},
        {true, "<html>502</html>", PushLoginResult::Refused, ""},
        {false, "", PushLoginResult::NoAnswer, ""},
    };
    for (const auto& c : cases) {
        FakeSession s;
        s.fake->script.push_back({c.made, c.answer});
        EXPECT_EQ(AskPhoneToConfirm(s.session, saved, std::chrono::seconds(5)), c.result) << c.answer;
        EXPECT_EQ(s.session.uuid, c.uuid);
        ASSERT_EQ(s.fake->requests.size(), 1u);
        EXPECT_EQ(s.fake->requests[0].url, "https://localhost:18442/cgi-bin/mmwebwx-bin/webwxpushloginurl?uin=2183");
        // The saved cookies go with it, and with nothing else of an earlier run.
        EXPECT_EQ(s.fake->keptCookies,
                  (std::vector<std::pair<std::string, std::string>>{
                      {"https://localhost:18442/", "webwxuvid=uv1; Path=/"},
                      {"https://localhost:18442/", "webwx_auth_ticket=at+/=; Path=/"}}));
    }
}

TEST(LogOutAtService, PostsTheFormWithTheSessionsValuesEncoded) {
    FakeSession s;
    s.fake->Answer("");
    ASSERT_TRUE(LogOutAtService(s.session, "a+b/c=", "2183", "@crypt_1f"));
    ASSERT_EQ(s.fake->requests.size(), 1u);
    const RecordedRequest& r = s.fake->requests[0];
    EXPECT_EQ(r.host, "localhost:18442");
    EXPECT_EQ(r.path, "/cgi-bin/mmwebwx-bin/webwxlogout?redirect=1&type=0&skey=@crypt_1f");
    EXPECT_EQ(r.body, "sid=a%2Bb%2Fc%3D&uin=2183");
    EXPECT_NE(r.headers.find("Content-Type:application/x-www-form-urlencoded\r\n"), std::string::npos);

    FakeSession broken;
    broken.fake->Fail();
    EXPECT_FALSE(LogOutAtService(broken.session, "s", "1", "k"));
}

TEST(RetryDelay, GrowsToThirtySecondsAndStartsAgainAfterSuccess) {
    RetryDelay delay;
    std::vector<long long> pauses;
    for (int i = 0; i < 8; ++i) {
        pauses.push_back(delay.Next().count());
    }
    EXPECT_EQ(pauses, (std::vector<long long>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    delay.Reset();
    EXPECT_EQ(delay.Next().count(), 1000);
}

TEST(StartBudget, AStartWaitsUntilEveryLimitHasRoom) {
    using namespace std::chrono;
    const StartBudget::Clock::time_point t0{seconds(1000)};
    const struct {
        const char* name;
        std::vector<long long> starts;  // ms after t0, one start each
        long long at;                   // ms after t0
        long long wait;                 // ms
    } cases[] = {
        {"nothing started", {}, 0, 0},
        {"one in the last second", {0}, 500, 0},
        {"two in the last second", {0, 300}, 500, 500},
        {"the older one has left the second", {0, 300}, 1000, 0},
        {"ten in the last five seconds", {0, 0, 0, 0, 0, 0, 0, 0, 2000, 3000}, 4000, 1000},
        {"a burst leaves five seconds after it came", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4500, 500},
    };
    for (const auto& c : cases) {
        StartBudget budget({{2, seconds(1)}, {10, seconds(5)}});
        for (long long start : c.starts) {
            budget.Started(t0 + milliseconds(start));
        }
        EXPECT_EQ(budget.WaitBeforeStart(t0 + milliseconds(c.at)).count(), c.wait) << c.name;
    }
    // A start counted late, and several times at once, counts where it happened.
    StartBudget late({{2, seconds(1)}});
    late.Started(t0 + milliseconds(900));
    late.Started(t0 + milliseconds(100), 1);
    EXPECT_EQ(late.WaitBeforeStart(t0 + milliseconds(950)).count(), 150);
    late.Started(t0 + milliseconds(950), 0);
    EXPECT_EQ(late.WaitBeforeStart(t0 + milliseconds(950)).count(), 150);
}

TEST(StartSpacing, AStartWaitsForWhatIsLeftOfTheSpacing) {
    using namespace std::chrono;
    StartSpacing spacing(seconds(10));
    const StartSpacing::Clock::time_point t0{seconds(1000)};
    EXPECT_EQ(spacing.WaitBeforeStart(t0), milliseconds(0)) << "the first start waits for nothing";
    spacing.Started(t0);
    EXPECT_EQ(spacing.WaitBeforeStart(t0), seconds(10));
    EXPECT_EQ(spacing.WaitBeforeStart(t0 + milliseconds(3250)), milliseconds(6750));
    EXPECT_EQ(spacing.WaitBeforeStart(t0 + seconds(10)), milliseconds(0));
    EXPECT_EQ(spacing.WaitBeforeStart(t0 + seconds(42)), milliseconds(0));
    spacing.Started(t0 + seconds(42));
    EXPECT_EQ(spacing.WaitBeforeStart(t0 + seconds(43)), seconds(9));
}

}  // namespace
