#pragma once
// The thread that brings incoming messages: the sync-check loop over the
// session, each message delivered to its sender's chat window. It runs until
// the program ends (Stop) or the service ends the session, which it posts to
// the main window as WM_SESSION_ENDED.
#include <windows.h>

#include <memory>

class CWebSession;

class CSyncCheckThread {
public:
    CSyncCheckThread() = default;
    CSyncCheckThread(const CSyncCheckThread&) = delete;
    CSyncCheckThread& operator=(const CSyncCheckThread&) = delete;
    ~CSyncCheckThread();

    // Starts the thread; while it runs, later calls do nothing. A thread that
    // has ended because the session ended is replaced by a new one. False if
    // it could not start.
    bool Start(CWebSession* session, HWND mainWindow);
    bool Started() const { return m_state != nullptr; }

    // Asks the loop to stop, closes the session's transport so that a request
    // in flight breaks off, and waits (handling messages sent to this
    // thread's windows meanwhile) until the thread has ended or the time is up.
    // True when it has ended.
    bool Stop(DWORD timeoutMs = 10000);

    // What the owner and the running thread share.
    struct State;

private:
    std::shared_ptr<State> m_state;
};
