// The login as the login window runs it, with its two polling threads, over
// an in-memory service: the status line follows the scan and the
// confirmation, tells of requests that cannot be made and goes back when the
// network is back; a code that could not be fetched at start is fetched by
// the polling and then shown; an untrusted redirect ends the login without
// following it; the main window gets WM_LOGGED_IN with the login window.
#include "app/window_messages.h"
#include "login/login_threads.h"
#include "login/showcode_dlg.h"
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
    std::string GetCookie(const std::string&) override { return "wxuin=77; wxsid=SID1; webwx_data_ticket=t"; }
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
        m_service->Script("webwxgetcontact", {{true, "{\n\"MemberList\": [\n]\n}\n"}});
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
    void OpenLoginWindow() {
        m_service->HoldNext("/qrlogin?");
        m_login = new CShowcodeDlg;
        m_login->m_pSession = m_session.get();
        m_login->m_pWorkers = &m_workers;
        ASSERT_TRUE(m_login->Create(GetDesktopWindow()));
        ASSERT_TRUE(m_status.SubclassDlgItem(IDC_LOGIN_STATUS, m_login->GetSafeHwnd()));
        m_service->Release();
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

}  // namespace
