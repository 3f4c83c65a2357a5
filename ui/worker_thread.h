#pragma once
// Worker threads of the program. One CWorkerGroup, owned by the main window
// beside the session record and the contact list, starts every worker and
// stops them all at the end, before those two are freed.
//  - Who starts: whoever holds the group (the main window, the login window,
//    a chat window's send, a worker starting the next one), from any thread.
//  - Who stops: the group's owner, all at once with StopAll; or whoever keeps
//    the CWorker that Start handed back, that one alone.
//  - What a worker may touch: what its body captured, which the group's owner
//    keeps alive until StopAll has returned; windows only by SendMessage.
// Every worker has a stop signal of its own, bound to its thread: raising it
// ends the worker's pauses and breaks off the request it has open at once.
#include <windows.h>

// Waits until `event` is set or the time is up, handling meanwhile the
// messages that other threads send to this thread's windows (a worker may be
// waiting in such a send). True when the event was set.
bool WaitHandlingSentMessages(HANDLE event, DWORD timeoutMs);

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/stop_signal.h"

using WorkerBody = std::function<void(const StopSignal& stop)>;

class CWorker {
public:
    CWorker();
    ~CWorker();
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    void Stop() { m_stop.Stop(); }
    bool Ended() const;
    // Waits up to `timeoutMs` for the thread's end, handling the messages
    // sent to this thread's windows meanwhile; true when it has ended.
    bool WaitEnded(DWORD timeoutMs);

private:
    friend class CWorkerGroup;
    StopSignal m_stop;
    HANDLE m_ended;
};

class CWorkerGroup {
public:
    CWorkerGroup() = default;
    CWorkerGroup(const CWorkerGroup&) = delete;
    CWorkerGroup& operator=(const CWorkerGroup&) = delete;
    ~CWorkerGroup();  // raises every stop, waits for none

    // Runs `body` on a new thread at normal priority. Null when no thread
    // could start or the group has been stopped.
    std::shared_ptr<CWorker> Start(WorkerBody body);

    // Raises every worker's stop, then waits once, `timeoutMs` in all, for
    // them to end, handling sent messages meanwhile. True when all ended.
    // Nothing starts in the group afterwards.
    bool StopAll(DWORD timeoutMs);

private:
    std::mutex m_lock;
    bool m_stopped = false;
    std::vector<std::shared_ptr<CWorker>> m_workers;
};
