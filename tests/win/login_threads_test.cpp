// The login as the login window runs it, with its login thread, over an
// in-memory service: the status line follows the scan and the confirmation,
// tells of requests that cannot be made and goes back when the network is
// back; a code that could not be fetched at start is fetched by the polling
// and then shown; an untrusted redirect ends the login without following
// it; the main window gets WM_LOGGED_IN with the login window. With a saved
// sign-in (sealed by the system for this user) the phone is asked first,
// and every way that does not work ends in a code at once; a refusal of the
// service ends the login in its words.
#include "app/window_messages.h"
#include "login/login_threads.h"
#include "login/showcode_dlg.h"
#include "platform/data_sealer.h"
#include "service/saved_session.h"
#include "service/web_session.h"
#include "ui/main_window.h"
#include "ui/worker_thread.h"

#include "fixture_ids.h"
#include "res/resource.h"
#include "temp_program_folder.h"
#include "test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// Answers GETs by the first scripted part of the URL that matches; each part
// has a queue of answers (made or not) whose last one repeats. A request can be held until the test lets it go.
class CScriptedService : public HttpTransport {
public:
    struct Answer {
        bool made;
        std::string body;
    };
    // A later script for the same part replaces the earlier one.
    void Script(const std::string& urlPart, std::deque<Answer> answers) {
        for (auto& entry : m_script) {
            if (entry.first == urlPart) {
                entry.second = std::move(answers);
                return;
            }
        }
        m_script.emplace_back(urlPart, std::move(answers));
    }
    // The next request whose URL holds urlPart waits until Release().
    void HoldNext(const std::string& urlPart) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_hold = urlPart;
    }
    void Release() { SetEvent(m_released); }
    int Count(const std::string& urlPart) {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (const std::string& url : m_urls) {
            n += url.find(urlPart) != std::string::npos;
        }
        return n;
    }
    ~CScriptedService() override { CloseHandle(m_released); }

    bool Get(const std::string& url, TransferKind, std::string& body) override {
        const Answer answer = Take(url);
        body = answer.made ? answer.body : std::string();
        return answer.made;
    }
    bool Open(const std::string& url, std::string& location, std::string& body) override {
        location.clear();
        const Answer answer = Take(url);
        body = answer.made ? answer.body : std::string();
        return answer.made;
    }
    std::string GetCookie(const std::string&) override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_cookies;
    }
    void SetCookies(const std::string& text) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_cookies = text;
    }
    void KeepCookie(const std::string& url, const std::string& setCookie) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_keptCookies.push_back(url + " " + setCookie);
    }
    std::vector<std::string> KeptCookies() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_keptCookies;
    }
    bool Post(const std::string&, const std::string&, const std::string&, const std::string&, std::string& answer) override {
        answer.clear();
        return false;
    }
    void Close() override {}

private:
    Answer Take(const std::string& url) {
        bool hold = false;
        Answer answer{true, std::string()};
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_urls.push_back(url);
            if (!m_hold.empty() && url.find(m_hold) != std::string::npos) {
                hold = true;
                m_hold.clear();
            }
            for (auto& entry : m_script) {
                if (url.find(entry.first) != std::string::npos) {
                    answer = entry.second.front();
                    if (entry.second.size() > 1) {
                        entry.second.pop_front();
                    }
                    break;
                }
            }
        }
        if (hold) {
            WaitForSingleObject(m_released, 10000);
        }
        return answer;
    }

    std::mutex m_lock;
    std::vector<std::pair<std::string, std::deque<Answer>>> m_script;
    std::vector<std::string> m_urls;
    std::vector<std::string> m_keptCookies;
    std::string m_cookies = "wxuin=77; wxsid=SID1; webwx_data_ticket=t; webwxuvid=U2; webwx_auth_ticket=A2";
    std::string m_hold;
    HANDLE m_released = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

// Watches the status line: every text set on it, in order.
class CStatusRecorder : public CWindow {
public:
    std::mutex lock;
    std::vector<std::string> texts;
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> guard(lock);
        return texts;
    }

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapMessage(WM_SETTEXT, &CStatusRecorder::OnSetText)};
        return map;
    }

private:
    LRESULT OnSetText(WPARAM, LPARAM lParam) {
        {
            std::lock_guard<std::mutex> guard(lock);
            texts.push_back(WideToGb18030(reinterpret_cast<const wchar_t*>(lParam)));  // a Unicode window
        }
        return Default();
    }
};

class CMainStandIn : public CDialogBase {
public:
    CMainStandIn() : CDialogBase(IDD_LOGIN) {}
    std::atomic<int> loggedIn{0};
    CWindow* loginWindow = nullptr;

protected:
    const MessageMap& GetMessageMap() const override {
        static const MessageMap map = {MapMessage(WM_LOGGED_IN, &CMainStandIn::OnLoggedIn)};
        return map;
    }

private:
    LRESULT OnLoggedIn(WPARAM, LPARAM lParam) {
        loginWindow = reinterpret_cast<CWindow*>(lParam);
        ++loggedIn;
        return 0;
    }
};

using Answers = std::deque<CScriptedService::Answer>;
const CScriptedService::Answer kFail{false, ""};
const CScriptedService::Answer kWaiting{true, "window.code=408;"};
const CScriptedService::Answer kScanned{true, "window.code=201;"};

class LoginThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto service = std::make_unique<CScriptedService>();
        m_service = service.get();
        m_session = std::make_unique<CWebSession>(std::move(service));
        m_service->Script("/qrlogin?", {{true, "<img src=\"/qrcode/UUID1?t=x\">"}});
        m_service->Script("/qrcode/", {{true, ResourceBytes(IDR_HEAD_BLUE_JPG, MAKEINTRESOURCEA(10))}});
        m_service->Script("webwxgetcontact", {{true, "{\n\"BaseResponse\": {\"Ret\": 0},\n\"MemberCount\": 0,\n\"MemberList\": [\n],\n\"Seq\": 0\n}\n"}});
        m_service->Script("ticket=", {{true, ""}});
        ASSERT_TRUE(m_main.Create(nullptr));
        m_main.SetWindowText("main");  // its template's caption is the login window's
        SetAppMainWindow(&m_main);
    }
    void TearDown() override {
        m_workers.StopAll(2000);
        SetAppMainWindow(nullptr);
        m_main.DestroyWindow();
        if (m_login) {
            m_login->DestroyWindow();
            delete m_login;
        }
    }
    // Opens the login window while the login page (its thread's first
    // request) is held, so that the status line is watched from its first
    // change on.
    // `release` false: the first request stays held until the test releases it.
    void OpenLoginWindow(const std::string& heldFirst = "/qrlogin?", bool release = true) {
        m_service->HoldNext(heldFirst);
        m_login = new CShowcodeDlg;
        m_login->m_pSession = m_session.get();
        m_login->m_pWorkers = &m_workers;
        ASSERT_TRUE(m_login->Create(GetDesktopWindow()));
        ASSERT_TRUE(m_status.SubclassDlgItem(IDC_LOGIN_STATUS, m_login->GetSafeHwnd()));
        if (release) {
            m_service->Release();
        }
    }

    std::vector<std::string> StatusTexts() { return m_status.Texts(); }
    bool StatusIs(const std::string& text) {
        const std::vector<std::string> texts = m_status.Texts();
        return !texts.empty() && texts.back() == text;
    }
    std::string LinkText() {
        HWND link = m_login->GetDlgItem(IDC_LOGIN_AGAIN);
        // Shown or not, whatever its window: the test never shows the login window.
        return (GetWindowLongW(link, GWL_STYLE) & WS_VISIBLE) != 0 ? WindowText(link) : std::string();
    }
    void SaveSignIn() {
        ASSERT_TRUE(SaveSession({"77", {{"webwxuvid", "U1"}, {"webwx_auth_ticket", "A1"}}}, UserDataSealer(),
                                SavedSessionPath()));
    }

    CTempProgramFolder m_folder;
    CScriptedService* m_service = nullptr;
    std::unique_ptr<CWebSession> m_session;
    CWorkerGroup m_workers;
    CMainStandIn m_main;
    CShowcodeDlg* m_login = nullptr;
    CStatusRecorder m_status;
};

TEST_F(LoginThreadsTest, StatusFollowsTheLoginThroughFailedRequestsAndTheMainWindowIsTold) {
    m_service->Script("tip=1", {kFail, kWaiting, kScanned});
    // The confirmation poll fails once after the scan has been told.
    m_service->Script("tip=0", {kScanned, kFail,
                                {true, "window.code=200;\nwindow.redirect_uri=\"https://localhost:18442/cgi-bin/"
                                       "mmwebwx-bin/webwxnewloginpage?ticket=T1\";"}});
    OpenLoginWindow();
    // Nothing holds the confirmation: the scan is told before it starts, so
    // its failed request's text comes after.
    ASSERT_TRUE(PumpUntil([this] { return m_main.loggedIn > 0; }, 15000));

    EXPECT_EQ(m_status.Texts(), (std::vector<std::string>{kLoginStatusRetrying, kLoginStatusWaitingForScan,
                                                          kLoginStatusScanned, kLoginStatusRetrying,
                                                          kLoginStatusScanned, kLoginStatusLoggedIn}));
    EXPECT_EQ(m_main.loginWindow, m_login);
    EXPECT_EQ(m_session->uuid, "UUID1");
    EXPECT_EQ(m_session->sid, "SID1");
    EXPECT_EQ(m_service->Count("ticket=T1"), 1);
    EXPECT_TRUE(m_folder.Exists("contact.dat"));
    EXPECT_FALSE(m_login->m_picture.IsEmpty());
}

TEST_F(LoginThreadsTest, CodeThatCouldNotBeFetchedAtStartIsFetchedAndShown) {
    m_service->Script("/qrlogin?", {kFail, {true, "<img src=\"/qrcode/UUID2?t=x\">"}});
    m_service->Script("tip=1", {kScanned});
    m_service->Script("tip=0", {{true, "window.redirect_uri=\"https://localhost:18442/x?ticket=T2\";"}});
    OpenLoginWindow();
    EXPECT_EQ(m_login->GetWindowText(), "扫描二维码");
    EXPECT_TRUE(m_login->m_picture.IsEmpty()) << "the window opens at once, before the code has come";
    ASSERT_TRUE(PumpUntil([this] { return m_main.loggedIn > 0; }, 15000));
    const std::vector<std::string> texts = m_status.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], kLoginStatusRetrying);
    EXPECT_EQ(texts[1], kLoginStatusWaitingForScan);  // once the code is there
    EXPECT_EQ(m_session->uuid, "UUID2");
    EXPECT_FALSE(m_login->m_picture.IsEmpty());
}

TEST_F(LoginThreadsTest, UntrustedRedirectEndsTheLoginWithoutFollowingIt) {
    m_service->Script("tip=1", {kScanned});
    m_service->Script("tip=0", {{true, "window.redirect_uri=\"https://evil.example/x?ticket=T3\";"}});
    OpenLoginWindow();
    ASSERT_TRUE(PumpUntil([this] {
        const std::vector<std::string> texts = m_status.Texts();
        return !texts.empty() && texts.back() == kLoginStatusBadRedirect;
    }, 5000));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(m_service->Count("ticket=T3"), 0);
    EXPECT_EQ(m_main.loggedIn, 0);
    EXPECT_EQ(m_session->sid, "");
}

// Polls answered at once, whatever they say, never come faster than one a
// second; a stop ends both threads at once, a held poll broken off.
TEST_F(LoginThreadsTest, PollsAnsweredAtOnceComeASecondApartAndAStopEndsTheLogin) {
    m_service->Script("tip=1", {{true, "<html>500</html>"}, {true, "window.code=400;"}, kWaiting});
    OpenLoginWindow();
    PumpUntil([] { return false; }, 3500);
    const int polls = m_service->Count("tip=1");
    EXPECT_GE(polls, 3);
    EXPECT_LE(polls, 5);

    m_service->Script("tip=1", {kScanned});
    ASSERT_TRUE(PumpUntil([this] { return m_service->Count("tip=0") > 0; }, 5000));
    m_service->HoldNext("tip=0");  // held far longer than the stop may take
    ASSERT_TRUE(PumpUntil([this] { return m_service->Count("tip=0") > 1; }, 5000));
    const DWORD before = GetTickCount();
    EXPECT_TRUE(m_workers.StopAll(1000));
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_EQ(m_main.loggedIn, 0);
    m_service->Release();
}

const char kConfirmed[] =
    "window.code=200;\nwindow.redirect_uri=\"https://localhost:18442/cgi-bin/mmwebwx-bin/webwxnewloginpage?ticket=T9\";";

// A saved sign-in asks the phone: its head image and "请在手机上确认登录"
// with "切换帐号", no code fetched; the confirm goes on as after a scan,
// and the new login's long-lived cookies are what is kept now.
TEST_F(LoginThreadsTest, SavedSignInAsksThePhoneAndTheConfirmLogsIn) {
    SaveSignIn();
    m_service->Script("webwxpushloginurl", {{true, "{\"ret\":\"0\",\"msg\":\"all ok\",\"uuid\":\"PUSH1\"}"}});
    m_service->Script("uuid=PUSH1&tip=1", {kWaiting, kWaiting, {true, kConfirmed}});
    m_service->Script("uuid=PUSH1&tip=0", {{true, kConfirmed}});
    OpenLoginWindow("webwxpushloginurl");
    ASSERT_TRUE(PumpUntil([this] { return StatusIs(kLoginStatusAskPhone); }, 5000))
        << ::testing::PrintToString(StatusTexts());
    EXPECT_EQ(LinkText(), "切换帐号");
    EXPECT_EQ(m_service->KeptCookies(),
              (std::vector<std::string>{"https://localhost:18442/ webwxuvid=U1; Path=/",
                                        "https://localhost:18442/ webwx_auth_ticket=A1; Path=/"}));
    ASSERT_TRUE(PumpUntil([this] { return m_main.loggedIn > 0; }, 15000));
    EXPECT_EQ(m_service->Count("/qrlogin?"), 0) << "no code while the phone is asked";
    EXPECT_EQ(m_service->Count("/qrcode/"), 0);
    EXPECT_EQ(m_service->Count("webwxpushloginurl?uin=77"), 1);
    EXPECT_EQ(m_session->sid, "SID1");
    const auto kept = LoadSavedSession(UserDataSealer(), SavedSessionPath());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->cookies, (std::vector<std::pair<std::string, std::string>>{{"webwxuvid", "U2"},
                                                                               {"webwx_auth_ticket", "A2"}}));
    const std::string sealed = m_folder.Read("session.dat");
    EXPECT_EQ(sealed.find("A2"), std::string::npos) << "sealed, not in the clear";
}

// Every way the phone cannot be asked, or does not confirm, ends in a code
// at once with a status that says why; only the service's refusal forgets
// the saved sign-in.
struct FallbackCase {
    const char* name;
    CScriptedService::Answer push;
    bool held;  // the push login's answer does not come
    std::deque<CScriptedService::Answer> phonePoll;
    const char* status;
    bool keptAfter;
};

class LoginFallbackTest : public LoginThreadsTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LoginFallbackTest, ACodeComesAtOnceAndTheStatusSaysWhy) {
    const FallbackCase& c = GetParam();
    SaveSignIn();
    m_service->Script("webwxpushloginurl", {c.push});
    if (!c.phonePoll.empty()) {
        m_service->Script("uuid=PUSH2&tip=1", c.phonePoll);
    }
    m_service->Script("UUID1&tip=1", {kWaiting});
    const DWORD before = GetTickCount();
    OpenLoginWindow("webwxpushloginurl", !c.held);
    ASSERT_TRUE(PumpUntil([&] { return StatusIs(c.status) && !m_login->m_picture.IsEmpty(); }, 9000));
    if (c.held) {
        const DWORD took = GetTickCount() - before;
        EXPECT_GE(took, 4500u);
        EXPECT_LT(took, 8000u);
        m_service->Release();
    }
    EXPECT_EQ(m_service->Count("/qrcode/UUID1"), 1);
    EXPECT_EQ(LinkText(), "");
    EXPECT_EQ(m_folder.Exists("session.dat"), c.keptAfter);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_main.loggedIn, 0);
}

INSTANTIATE_TEST_SUITE_P(
    PushLogin, LoginFallbackTest,
    ::testing::Values(
        FallbackCase{"RefusedByTheService", {true, "{\"ret\":\"1\",\"msg\":\"\"}"}, false, {},
                     kLoginStatusSignInRefused, false},
        FallbackCase{"NoAnswerWithinFiveSeconds", {true, "{\"ret\":\"0\",\"uuid\":\"LATE\"}"}, true, {},
                     kLoginStatusPhoneNoAnswer, true},
        FallbackCase{"NetworkDown", kFail, false, {}, kLoginStatusPhoneNoAnswer, true},
        FallbackCase{"DeclinedOnThePhone", {true, "{\"ret\":\"0\",\"uuid\":\"PUSH2\"}"}, false,
                     {kWaiting, {true, "window.code=400;"}}, kLoginStatusPhoneDeclined, true}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// "切换帐号" while the phone is asked: the phone's login ends, a code comes.
TEST_F(LoginThreadsTest, SwitchingAccountsGivesACodeAtOnce) {
    SaveSignIn();
    m_service->Script("webwxpushloginurl", {{true, "{\"ret\":\"0\",\"uuid\":\"PUSH3\"}"}});
    m_service->Script("uuid=PUSH3&tip=1", {kWaiting});
    m_service->Script("UUID1&tip=1", {kWaiting});
    OpenLoginWindow("webwxpushloginurl");
    ASSERT_TRUE(PumpUntil([this] { return LinkText() == "切换帐号"; }, 5000));
    ::SendMessageW(m_login->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_LOGIN_AGAIN, STN_CLICKED),
                   reinterpret_cast<LPARAM>(m_login->GetDlgItem(IDC_LOGIN_AGAIN)));
    ASSERT_TRUE(PumpUntil([this] { return m_service->Count("/qrcode/UUID1") == 1; }, 5000));
    ASSERT_TRUE(PumpUntil([this] { return !m_login->m_picture.IsEmpty(); }, 3000));
    EXPECT_EQ(m_session->uuid, "UUID1");
    const int phonePolls = m_service->Count("uuid=PUSH3");
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(m_service->Count("uuid=PUSH3"), phonePolls) << "the phone's login has ended";
    EXPECT_EQ(LinkText(), "");
}

// A refusal in the redirect page's answer: the service's message as it is,
// no more polls, no new code until "重新登录", which gives one.
TEST_F(LoginThreadsTest, RefusedLoginShowsTheServicesMessageAndOffersANewCode) {
    m_service->Script("tip=1", {kScanned});
    m_service->Script("tip=0", {{true, kConfirmed}});
    m_service->Script("ticket=", {{true, "<error><ret>1203</ret><message>\xE5\xBD\x93\xE5\x89\x8D\xE7\x99\xBB"
                                           "\xE5\xBD\x95\xE7\x8E\xAF\xE5\xA2\x83\xE5\xBC\x82\xE5\xB8\xB8"
                                           "</message></error>"}});
    OpenLoginWindow();
    ASSERT_TRUE(PumpUntil([this] { return StatusIs("当前登录环境异常"); }, 8000));
    EXPECT_EQ(LinkText(), "重新登录");
    const int polls = m_service->Count("tip=");
    PumpUntil([] { return false; }, 2500);
    EXPECT_EQ(m_service->Count("tip="), polls) << "the login has ended";
    EXPECT_EQ(m_service->Count("/qrlogin?"), 1) << "no loop of new codes";
    EXPECT_EQ(m_main.loggedIn, 0);
    EXPECT_EQ(m_session->sid, "");

    m_service->Script("tip=1", {kWaiting});
    ::SendMessageW(m_login->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_LOGIN_AGAIN, STN_CLICKED),
                   reinterpret_cast<LPARAM>(m_login->GetDlgItem(IDC_LOGIN_AGAIN)));
    ASSERT_TRUE(PumpUntil([this] { return m_service->Count("/qrlogin?") == 2; }, 5000));
    EXPECT_TRUE(PumpUntil([this] { return LinkText().empty(); }, 3000));
}

}  // namespace
