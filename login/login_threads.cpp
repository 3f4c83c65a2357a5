#include "login/login_threads.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/window_lookup.h"
#include "app/window_messages.h"
#include "directory/contact_directory.h"
#include "files/file_io.h"
#include "files/program_folder.h"
#include "pacing/request_pacing.h"
#include "pacing/retry_delay.h"
#include "pacing/start_spacing.h"
#include "platform/data_sealer.h"
#include "res/resource.h"
#include "service/endpoints.h"
#include "service/login_protocol.h"
#include "service/saved_session.h"
#include "service/web_session.h"
#include "ui/main_window.h"
#include "ui/window.h"

const char kLoginWindowTitle[] = "扫描二维码";
const char kLoginStatusWaitingForScan[] = "请用手机端微信扫描该二维码";
const char kLoginStatusScanned[] = "扫描成功！请在手机端确认登录。";
const char kLoginStatusLoggedIn[] = "登录成功";
const char kLoginStatusRetrying[] = "网络连接失败，正在重试…";
const char kLoginStatusBadRedirect[] = "登录失败：跳转地址无效";
const char kLoginStatusQrRefreshed[] = "二维码已过期，已刷新，请重新扫描。";
const char kLoginStatusAskPhone[] = "请在手机上确认登录";
const char kLoginStatusPhoneDeclined[] = "手机未确认，请扫码登录。";
const char kLoginStatusSignInRefused[] = "免扫码登录已失效，请扫码登录。";
const char kLoginStatusPhoneNoAnswer[] = "手机确认请求无应答，请扫码登录。";

void SetLoginStatus(HWND loginWindow, const char* text) {
    if (loginWindow != nullptr) {
        SetDlgItemTextOf(loginWindow, IDC_LOGIN_STATUS, text);
    }
}

namespace {

// The service answers a push login at once; one that takes longer must not
// keep the user from a code.
constexpr std::chrono::seconds kPushLoginAnswerTime{5};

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

bool ScanEnds(PollResult r) { return r == PollResult::Done || r == PollResult::Expired; }

// A new code for one that expired, shown at once; the same growing pause as
// any request when it cannot be had. A code that expires again at once is
// not fetched more often than once per 10 s. False when stopped.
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

// Asks the saved account's phone, and waits for its answer. True once the
// phone has confirmed; otherwise false, with the reason the code is shown
// instead in `whyCode` (nothing when no sign-in was saved or the thread was
// stopped). A sign-in the service refuses is forgotten; one that met no
// answer is kept for the next time.
bool PhoneConfirmed(CWebSession& session, const StopSignal& stop, const char*& whyCode) {
    whyCode = nullptr;
    const std::optional<SavedSession> saved = LoadSavedSession(UserDataSealer(), SavedSessionPath());
    if (!saved) {
        return false;
    }
    switch (AskPhoneToConfirm(session, *saved, kPushLoginAnswerTime)) {
        case PushLoginResult::Refused:
            ForgetSavedSession(SavedSessionPath());
            whyCode = kLoginStatusSignInRefused;
            return false;
        case PushLoginResult::NoAnswer:
            whyCode = stop.Stopped() ? nullptr : kLoginStatusPhoneNoAnswer;
            return false;
        case PushLoginResult::Asked:
            break;
    }
    WriteWholeFile(InProgramFolder("vesk.jpg"), std::string());  // no code of an earlier run stays on disk
    SendMessageA(FindLoginWindow(), WM_LOGIN_PHONE_ASKED, 0, 0);
    // The service holds the polls while the phone shows its prompt; a
    // decline, or a prompt left until it lapses, voids the uuid.
    const PollResult result =
        PollUntil([&session] { return PollForScan(session); }, ScanEnds, kLoginStatusAskPhone, stop);
    if (result == PollResult::Done) {
        return true;
    }
    session.uuid.clear();
    whyCode = stop.Stopped() ? nullptr : kLoginStatusPhoneDeclined;
    return false;
}

// The first code of this login, shown; the status line then says why it is
// a code (or what it says for a code). False when stopped.
bool ShowFirstCode(CWebSession& session, const char* whyCode, const StopSignal& stop) {
    const char* status = whyCode != nullptr ? whyCode : kLoginStatusWaitingForScan;
    if (!RepeatUntilDone([&session] { return FetchLoginQrCode(session); }, status, stop)) {
        return false;
    }
    HWND login = FindLoginWindow();
    SendMessageA(login, WM_LOGIN_QR_READY, kQrCodeFirst, 0);
    if (whyCode != nullptr) {
        SetLoginStatus(login, whyCode);
    }
    return true;
}

// Waits for the scan and the confirmation of the session's code, replacing
// a code that expires; true with the redirect, false when stopped or the
// redirect was not trusted (the status line then says so). `scanned`
// skips the wait for the scan.
bool WaitForConfirmation(CWebSession& session, bool scanned, std::string& redirect, const StopSignal& stop) {
    for (;;) {
        if (!scanned) {
            const PollResult scan =
                PollUntil([&session] { return PollForScan(session); }, ScanEnds, kLoginStatusWaitingForScan, stop);
            if (scan == PollResult::NetworkError) {
                return false;  // stopped
            }
            if (scan == PollResult::Expired) {
                if (!RefreshExpiredCode(session, stop)) {
                    return false;
                }
                continue;
            }
            SetLoginStatus(FindLoginWindow(), kLoginStatusScanned);
        }
        const PollResult confirm = PollUntil(
            [&] { return PollForConfirmation(session, redirect); },
            [](PollResult r) { return r == PollResult::Done || r == PollResult::BadRedirect || r == PollResult::Expired; },
            scanned ? kLoginStatusAskPhone : kLoginStatusScanned, stop);
        switch (confirm) {
            case PollResult::Done:
                return true;
            case PollResult::BadRedirect:
                SetLoginStatus(FindLoginWindow(), kLoginStatusBadRedirect);
                return false;
            case PollResult::Expired:
                // The scan is void with its code: the new code waits for a scan.
                if (!RefreshExpiredCode(session, stop)) {
                    return false;
                }
                scanned = false;
                break;
            default:
                return false;  // stopped
        }
    }
}

// What the next start needs to ask the phone: the Uin and the long-lived
// cookies, sealed. A login whose service set none leaves no file, so that
// an older login's cookies never stand for this one.
void KeepSignIn(CWebSession& session) {
    const std::string cookies = session.internetSession->GetCookie(CurrentEndpoints().webOrigin + "/");
    const std::optional<SavedSession> keep = SessionToKeep(CutCookie(cookies, "wxuin"), cookies);
    if (keep) {
        SaveSession(*keep, UserDataSealer(), SavedSessionPath());
    } else {
        ForgetSavedSession(SavedSessionPath());
    }
}

}  // namespace

void LoginThread(CWebSession& session, LoginStart start, const StopSignal& stop) {
    const char* whyCode = nullptr;
    const bool phoneConfirmed = start == LoginStart::PhoneFirst && PhoneConfirmed(session, stop, whyCode);
    if (stop.Stopped() || (!phoneConfirmed && !ShowFirstCode(session, whyCode, stop))) {
        return;
    }
    std::string redirect;
    if (!WaitForConfirmation(session, phoneConfirmed, redirect, stop)) {
        return;
    }
    // The redirect is opened until it gave the sid (or a refusal); after
    // that only the contact directory is fetched again.
    PollResult completed = PollResult::Done;
    LoginRefusal refusal;
    if (!RepeatUntilDone(
            [&] {
                if (!session.sid.empty()) {
                    return DownloadContacts(session);
                }
                completed = CompleteLogin(session, redirect, refusal);
                return completed != PollResult::NetworkError;
            },
            phoneConfirmed ? kLoginStatusAskPhone : kLoginStatusScanned, stop)) {
        return;
    }
    HWND login = FindLoginWindow();
    if (completed == PollResult::BadRedirect) {
        // Our cookies go nowhere but the service: the login ends here.
        SetLoginStatus(login, kLoginStatusBadRedirect);
        return;
    }
    if (completed == PollResult::Refused) {
        // In the service's words; a new code would only be refused again,
        // so the user asks for one.
        SendMessageA(login, WM_LOGIN_REFUSED, 0, reinterpret_cast<LPARAM>(refusal.message.c_str()));
        return;
    }
    KeepSignIn(session);
    if (login != nullptr && !stop.Stopped()) {
        SetLoginStatus(login, kLoginStatusLoggedIn);
        SendMessageA(GetAppMainWindowHandle(), WM_LOGGED_IN, 0, reinterpret_cast<LPARAM>(CWindow::FromHandle(login)));
    }
}
