#pragma once
// The login thread, a worker of the program's group, started by the login
// window. With a saved sign-in it first asks the account's phone to confirm
// (no code shown); when that is refused, not answered within 5 s, or the
// phone declines, it fetches a QR code at once and says why. It waits for
// the scan, then for the confirmation, completes the login, keeps what the
// next start needs to ask the phone again, and sends WM_LOGGED_IN to the
// main window. Two polls start at least a second apart unless the service
// held the first one that long. A request that cannot be made is tried
// again after a growing pause, the status line saying so meanwhile; the
// login then goes on where it was. A code that expired (before or after the
// scan) is replaced by a new one, at most once per 10 s, and the wait for
// the scan begins again with it. A login the service refuses ends with its
// reason on the status line. A stop ends the thread at once, its poll
// broken off.
#include <windows.h>

#include "platform/stop_signal.h"

class CWebSession;

extern const char kLoginWindowTitle[];          // "扫描二维码"
extern const char kLoginStatusWaitingForScan[];  // the template's text
extern const char kLoginStatusScanned[];
extern const char kLoginStatusLoggedIn[];
extern const char kLoginStatusRetrying[];
extern const char kLoginStatusBadRedirect[];
extern const char kLoginStatusQrRefreshed[];
extern const char kLoginStatusAskPhone[];         // the phone was asked
extern const char kLoginStatusPhoneDeclined[];    // ... and did not confirm
extern const char kLoginStatusSignInRefused[];    // the service refused the saved sign-in
extern const char kLoginStatusPhoneNoAnswer[];    // no answer to the push login in time

// The status line (control 1010) of the given login window.
void SetLoginStatus(HWND loginWindow, const char* text);

enum class LoginStart {
    PhoneFirst,  // a saved sign-in asks the phone; without one, a QR code
    QrCode,
};

void LoginThread(CWebSession& session, LoginStart start, const StopSignal& stop);
