#pragma once
// The two login polling threads, workers of the program's group. The login
// window starts LoginPollThread, which waits for the scan and starts
// LoginConfirmThread, which waits for the confirmation, completes the login
// and sends WM_LOGGED_IN to the main window. Two polls start at least a
// second apart unless the service held the first one that long. A request
// that cannot be made is tried again after a growing pause, the status line
// saying so meanwhile; the login then goes on where it was. A code that
// expired (before or after the scan) is replaced by a new one, at most once
// per 10 s, and the wait for the scan begins again with it. A stop ends
// either thread at once, its poll broken off.
#include <windows.h>

#include "platform/stop_signal.h"

class CWebSession;
class CWorkerGroup;

extern const char kLoginWindowTitle[];          // "扫描二维码"
extern const char kLoginStatusWaitingForScan[];  // the template's text
extern const char kLoginStatusScanned[];
extern const char kLoginStatusLoggedIn[];
extern const char kLoginStatusRetrying[];
extern const char kLoginStatusBadRedirect[];
extern const char kLoginStatusQrRefreshed[];

// The status line (control 1010) of the given login window.
void SetLoginStatus(HWND loginWindow, const char* text);

void LoginPollThread(CWebSession& session, CWorkerGroup& workers, const StopSignal& stop);
void LoginConfirmThread(CWebSession& session, CWorkerGroup& workers, const StopSignal& stop);
