#include "login/login_threads.h"

#include <functional>
#include <string>

#include "app/window_lookup.h"
#include "app/window_messages.h"
#include "protocol/contact_directory.h"
#include "protocol/login_protocol.h"
#include "protocol/retry_delay.h"
#include "protocol/start_spacing.h"
#include "protocol/web_session.h"
#include "res/resource.h"
#include "ui/main_window.h"
#include "ui/window.h"
#include "ui/worker_thread.h"

const char kLoginWindowTitle[] = "扫描二维码";
const char kLoginStatusWaitingForScan[] = "请用手机端微信扫描该二维码";
const char kLoginStatusScanned[] = "扫描成功！请在手机端确认登录。";
const char kLoginStatusLoggedIn[] = "登录成功";
const char kLoginStatusRetrying[] = "网络连接失败，正在重试…";
const char kLoginStatusBadRedirect[] = "登录失败：跳转地址无效";
const char kLoginStatusQrRefreshed[] = "二维码已过期，已刷新，请重新扫描。";

void SetLoginStatus(HWND loginWindow, const char* text) {
    if (loginWindow != nullptr) {
        SetDlgItemTextOf(loginWindow, IDC_LOGIN_STATUS, text);
    }
}

namespace {

HWND FindLoginWindow() { return FindProgramWindow(kLoginWindowTitle); }

// Runs the step until it succeeds. While it fails the status line says so
// and the pause grows; once it succeeds after a failure, the status line
// shows statusWhenBack again.
void RepeatUntilDone(const std::function<bool()>& step, const char* statusWhenBack) {
    RetryDelay retry;
    bool failed = false;
    while (!step()) {
        if (!failed) {
            SetLoginStatus(FindLoginWindow(), kLoginStatusRetrying);
            failed = true;
        }
        Sleep(DWORD(retry.Next().count()));
    }
    if (failed) {
        SetLoginStatus(FindLoginWindow(), statusWhenBack);
    }
}

// One poll, repeated while it cannot be made.
PollResult Poll(const std::function<PollResult()>& poll, const char* statusWhenBack) {
    PollResult result = PollResult::NetworkError;
    RepeatUntilDone([&] { return (result = poll()) != PollResult::NetworkError; }, statusWhenBack);
    return result;
}

// A new code for one that expired, shown at once; the same growing pause as
// any request when it cannot be had. A code that expires again at once is
// not fetched more often than once per 10 s. Only the thread that is polling
// refreshes, so the two threads never refresh at the same time.
void RefreshExpiredCode(CWebSession& session) {
    static StartSpacing spacing(std::chrono::seconds(10));
    Sleep(DWORD(spacing.WaitBeforeStart(StartSpacing::Clock::now()).count()));
    spacing.Started(StartSpacing::Clock::now());
    RepeatUntilDone([&session] { return LoadLoginQrCode(session); }, kLoginStatusQrRefreshed);
    SendMessageA(FindLoginWindow(), WM_LOGIN_QR_READY, kQrCodeRefreshed, 0);
}

}  // namespace

unsigned LoginPollThread(void* param) {
    CWebSession& session = *static_cast<CWebSession*>(param);
    if (session.uuid.empty()) {
        // The code for the login window, which has opened without it.
        RepeatUntilDone([&session] { return FetchLoginQrCode(session); }, kLoginStatusWaitingForScan);
        SendMessageA(FindLoginWindow(), WM_LOGIN_QR_READY, kQrCodeFirst, 0);
    }
    for (;;) {
        const PollResult result = Poll([&session] { return PollForScan(session); }, kLoginStatusWaitingForScan);
        if (result == PollResult::Done) {
            break;
        }
        if (result == PollResult::Expired) {
            RefreshExpiredCode(session);
        }
    }
    StartWorkerThread(&LoginConfirmThread, &session);
    SetLoginStatus(FindLoginWindow(), kLoginStatusScanned);
    return 1;
}

unsigned LoginConfirmThread(void* param) {
    CWebSession& session = *static_cast<CWebSession*>(param);
    std::string redirect;
    for (;;) {
        const PollResult result =
            Poll([&] { return PollForConfirmation(session, redirect); }, kLoginStatusScanned);
        if (result == PollResult::Done) {
            break;
        }
        if (result == PollResult::BadRedirect) {
            // Our cookies go nowhere but the service: the login ends here.
            SetLoginStatus(FindLoginWindow(), kLoginStatusBadRedirect);
            return 1;
        }
        if (result == PollResult::Expired) {
            // The scan is void with its code: the new code waits for a scan.
            RefreshExpiredCode(session);
            StartWorkerThread(&LoginPollThread, &session);
            return 1;
        }
    }
    // The redirect is opened until it gave the sid; after that only the
    // contact directory is fetched again.
    RepeatUntilDone(
        [&] { return session.sid.empty() ? CompleteLogin(session, redirect) : DownloadContacts(session); },
        kLoginStatusScanned);

    HWND login = FindLoginWindow();
    if (login != nullptr) {
        SetLoginStatus(login, kLoginStatusLoggedIn);
        SendMessageA(GetAppMainWindowHandle(), WM_LOGGED_IN, 0, reinterpret_cast<LPARAM>(CWindow::FromHandle(login)));
    }
    return 1;
}
