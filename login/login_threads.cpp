#include "login/login_threads.h"

#include <functional>
#include <string>

#include "app/window_lookup.h"
#include "app/window_messages.h"
#include "protocol/contact_directory.h"
#include "protocol/login_protocol.h"
#include "protocol/retry_delay.h"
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

}  // namespace

unsigned LoginPollThread(void* param) {
    CWebSession& session = *static_cast<CWebSession*>(param);
    if (session.uuid.empty()) {
        // The login window could not fetch the code when it opened.
        RepeatUntilDone(
            [&session] {
                if (FetchLoginQrCode(session)) {
                    return true;
                }
                session.uuid.clear();  // the next try starts with a new login
                return false;
            },
            kLoginStatusWaitingForScan);
        SendMessageA(FindLoginWindow(), WM_LOGIN_QR_READY, 0, 0);
    }
    while (Poll([&session] { return PollForScan(session); }, kLoginStatusWaitingForScan) != PollResult::Done) {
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
