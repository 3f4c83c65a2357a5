#include "login/login_threads.h"

#include <functional>
#include <string>

#include "app/window_lookup.h"
#include "app/window_messages.h"
#include "directory/contact_directory.h"
#include "service/login_protocol.h"
#include "pacing/request_pacing.h"
#include "pacing/retry_delay.h"
#include "pacing/start_spacing.h"
#include "service/web_session.h"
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

// Runs the step until it succeeds or the thread is stopped (then false).
// While it fails the status line says so and the pause grows; once it
// succeeds after a failure, the status line shows statusWhenBack again.
bool RepeatUntilDone(const std::function<bool()>& step, const char* statusWhenBack, const StopSignal& stop) {
    RetryDelay retry;
    bool failed = false;
    while (!stop.Stopped() && !step()) {
        if (!failed) {
            SetLoginStatus(FindLoginWindow(), kLoginStatusRetrying);
            failed = true;
        }
        stop.WaitFor(retry.Next());
    }
    if (stop.Stopped()) {
        return false;
    }
    if (failed) {
        SetLoginStatus(FindLoginWindow(), statusWhenBack);
    }
    return true;
}

// Polls until `done` is true of a result or the thread is stopped (then
// NetworkError): a poll the service answers at once is followed by the next
// a second after it started; one that cannot be made, after a growing pause.
PollResult PollUntil(const std::function<PollResult()>& poll, const std::function<bool(PollResult)>& done,
                     const char* statusWhenBack, const StopSignal& stop) {
    RequestPacing pacing;
    PollResult result = PollResult::NetworkError;
    const auto answered = [&] {
        if (stop.WaitFor(pacing.PauseBefore(RequestPacing::Clock::now()))) {
            return false;
        }
        pacing.Started(RequestPacing::Clock::now());
        result = poll();
        pacing.Ended(RequestPacing::Clock::now());
        return result != PollResult::NetworkError;
    };
    do {
        if (!RepeatUntilDone(answered, statusWhenBack, stop)) {
            return PollResult::NetworkError;
        }
    } while (!done(result));
    return result;
}

// A new code for one that expired, shown at once; the same growing pause as
// any request when it cannot be had. A code that expires again at once is
// not fetched more often than once per 10 s. Only the thread that is polling
// refreshes, so the two threads never refresh at the same time. False when
// stopped.
bool RefreshExpiredCode(CWebSession& session, const StopSignal& stop) {
    static StartSpacing spacing(std::chrono::seconds(10));
    if (stop.WaitFor(spacing.WaitBeforeStart(StartSpacing::Clock::now()))) {
        return false;
    }
    spacing.Started(StartSpacing::Clock::now());
    if (!RepeatUntilDone([&session] { return LoadLoginQrCode(session); }, kLoginStatusQrRefreshed, stop)) {
        return false;
    }
    SendMessageA(FindLoginWindow(), WM_LOGIN_QR_READY, kQrCodeRefreshed, 0);
    return true;
}

}  // namespace

void LoginPollThread(CWebSession& session, CWorkerGroup& workers, const StopSignal& stop) {
    if (session.uuid.empty()) {
        // The code for the login window, which has opened without it.
        if (!RepeatUntilDone([&session] { return FetchLoginQrCode(session); }, kLoginStatusWaitingForScan, stop)) {
            return;
        }
        SendMessageA(FindLoginWindow(), WM_LOGIN_QR_READY, kQrCodeFirst, 0);
    }
    for (;;) {
        const PollResult result =
            PollUntil([&session] { return PollForScan(session); },
                      [](PollResult r) { return r == PollResult::Done || r == PollResult::Expired; },
                      kLoginStatusWaitingForScan, stop);
        if (result == PollResult::Done) {
            break;
        }
        if (result != PollResult::Expired || !RefreshExpiredCode(session, stop)) {
            return;  // stopped
        }
    }
    // Told before the confirmation starts: its first failed request says so
    // on the status line, which the scan's text must not then cover.
    SetLoginStatus(FindLoginWindow(), kLoginStatusScanned);
    CWebSession* shared = &session;
    CWorkerGroup* group = &workers;
    workers.Start([shared, group](const StopSignal& confirmStop) { LoginConfirmThread(*shared, *group, confirmStop); });
}

void LoginConfirmThread(CWebSession& session, CWorkerGroup& workers, const StopSignal& stop) {
    std::string redirect;
    const PollResult result = PollUntil(
        [&] { return PollForConfirmation(session, redirect); },
        [](PollResult r) { return r == PollResult::Done || r == PollResult::BadRedirect || r == PollResult::Expired; },
        kLoginStatusScanned, stop);
    if (result == PollResult::NetworkError) {
        return;  // stopped
    }
    if (result == PollResult::Expired) {
        // The scan is void with its code: the new code waits for a scan.
        if (RefreshExpiredCode(session, stop)) {
            CWebSession* shared = &session;
            CWorkerGroup* group = &workers;
            workers.Start([shared, group](const StopSignal& pollStop) { LoginPollThread(*shared, *group, pollStop); });
        }
        return;
    }
    PollResult completed = result;
    // The redirect is opened until it gave the sid; after that only the
    // contact directory is fetched again.
    if (completed == PollResult::Done &&
        !RepeatUntilDone(
            [&] {
                if (!session.sid.empty()) {
                    return DownloadContacts(session);
                }
                completed = CompleteLogin(session, redirect);
                return completed != PollResult::NetworkError;
            },
            kLoginStatusScanned, stop)) {
        return;
    }
    if (completed == PollResult::BadRedirect) {
        // Our cookies go nowhere but the service: the login ends here.
        SetLoginStatus(FindLoginWindow(), kLoginStatusBadRedirect);
        return;
    }
    HWND login = FindLoginWindow();
    if (login != nullptr && !stop.Stopped()) {
        SetLoginStatus(login, kLoginStatusLoggedIn);
        SendMessageA(GetAppMainWindowHandle(), WM_LOGGED_IN, 0, reinterpret_cast<LPARAM>(CWindow::FromHandle(login)));
    }
}
