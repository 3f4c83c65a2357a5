#pragma once
// The thread that brings incoming messages: the sync-check loop over the
// session, each message delivered to its sender's chat window. A worker of
// the program's group; it runs until it is stopped (by Stop or the group's
// StopAll) or the service ends the session, which it posts to the main window
// as WM_SESSION_ENDED. Once stopped, what a sync still brings goes into the
// histories directly: the windows are going with the program.
#include <windows.h>

#include <memory>

class CWebSession;
class CWXListCtrl;
class CWorker;
class CWorkerGroup;

class CSyncCheckThread {
public:
    // Starts the thread, delivering to `mainWindow` and reading the senders'
    // rows from `contacts` (its list, which outlives the thread); while it
    // runs, later calls do nothing. A thread that has ended because the
    // session ended is replaced by a new one. False if it could not start.
    bool Start(CWorkerGroup& workers, CWebSession* session, HWND mainWindow, const CWXListCtrl& contacts);
    bool Started() const { return m_worker != nullptr; }

    // Asks the loop to stop (a check in flight breaks off, a sync is let
    // finish and what it brings stored without a window) and waits up
    // to `timeoutMs`, handling messages sent to this thread's windows
    // meanwhile. True when it has ended.
    bool Stop(DWORD timeoutMs);

private:
    std::shared_ptr<CWorker> m_worker;
};
