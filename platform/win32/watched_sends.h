// The requests of the program's internet sessions while they are made, and
// how WinInet sends them.
//
// WinInet sends a request whose kept-alive connection closes without an
// answer again at once on the next connection (Wine goes on through every
// one it keeps to that server). A service that drops every request, as one
// that is going down does, would see each request many times within a few
// milliseconds. Here a send that follows one without an answer waits its
// turn: it goes out no sooner than kResendSpacing after the one before.
//
// Threads: WinInet calls OnInternetStatus on the thread that makes the
// request (the sessions are synchronous), so a wait holds only that request.
// Watch and Forget come from that thread too; BreakOff from any thread.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

class WatchedSends {
public:
    static constexpr std::chrono::milliseconds kResendSpacing{1000};

    // The one table of the process. Never destroyed: WinInet may call back
    // while the program ends.
    static WatchedSends& Instance();

    // `request` is made by `owner` (its session) from now on.
    void Watch(HINTERNET request, const void* owner);
    // How many times it went out; it is no longer watched.
    int Forget(HINTERNET request);
    // Waits of `owner`'s requests end at once, and their later sends go out
    // without waiting: the session is closing.
    void BreakOff(const void* owner);
    // How many requests are watched now.
    std::size_t SendsInFlight();

    // The status callback of every session.
    static void CALLBACK OnInternetStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                          DWORD infoLength);

private:
    struct Request {
        const void* owner = nullptr;
        int timesSent = 0;
        bool answered = false;  // the last send got an answer's head
        bool brokenOff = false;
        std::chrono::steady_clock::time_point lastSent;
    };

    void Sending(HINTERNET request);
    void Answered(HINTERNET request, DWORD bytes);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<HINTERNET, Request> m_requests;
};
