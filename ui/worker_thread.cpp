#include "ui/worker_thread.h"

#include <process.h>

namespace {

struct StartRecord {
    std::shared_ptr<CWorker> worker;
    WorkerBody body;
    const StopSignal* stop;
    HANDLE ended;
};

unsigned __stdcall ThreadMain(void* param) {
    std::unique_ptr<StartRecord> start(static_cast<StartRecord*>(param));
    {
        StopBinding bound(*start->stop);
        start->body(*start->stop);
    }
    SetEvent(start->ended);
    return 1;
}

// Waits for `handle` until `deadline` (a GetTickCount value).
bool WaitUntil(HANDLE handle, DWORD deadline) {
    const DWORD now = GetTickCount();
    return WaitHandlingSentMessages(handle, int(deadline - now) > 0 ? deadline - now : 0);
}

}  // namespace

bool WaitHandlingSentMessages(HANDLE event, DWORD timeoutMs) {
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        const DWORD now = GetTickCount();
        const DWORD left = int(end - now) > 0 ? end - now : 0;
        const DWORD woke = MsgWaitForMultipleObjects(1, &event, FALSE, left, QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0) {
            return true;
        }
        if (woke != WAIT_OBJECT_0 + 1) {
            return false;
        }
        MSG message;  // peeking handles the messages sent to this thread
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

CWorker::CWorker() : m_ended(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CWorker::~CWorker() { CloseHandle(m_ended); }

bool CWorker::Ended() const { return WaitForSingleObject(m_ended, 0) == WAIT_OBJECT_0; }

bool CWorker::WaitEnded(DWORD timeoutMs) { return WaitUntil(m_ended, GetTickCount() + timeoutMs); }

CWorkerGroup::~CWorkerGroup() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopped = true;
    for (const auto& worker : m_workers) {
        worker->Stop();
    }
}

std::shared_ptr<CWorker> CWorkerGroup::Start(WorkerBody body) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopped) {
        return nullptr;
    }
    // Workers that have ended need no stop any more.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        it = (*it)->Ended() ? m_workers.erase(it) : it + 1;
    }
    auto worker = std::make_shared<CWorker>();
    // The thread keeps its own share: it may outlive the group at the very end.
    auto* start = new StartRecord{worker, std::move(body), &worker->m_stop, worker->m_ended};
    const uintptr_t thread = _beginthreadex(nullptr, 0, &ThreadMain, start, 0, nullptr);
    if (thread == 0) {
        delete start;
        return nullptr;
    }
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    m_workers.push_back(worker);
    return worker;
}

bool CWorkerGroup::StopAll(DWORD timeoutMs) {
    std::vector<std::shared_ptr<CWorker>> workers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopped = true;
        workers = m_workers;
    }
    for (const auto& worker : workers) {
        worker->Stop();
    }
    const DWORD deadline = GetTickCount() + timeoutMs;
    bool allEnded = true;
    for (const auto& worker : workers) {
        allEnded = WaitUntil(worker->m_ended, deadline) && allEnded;
    }
    return allEnded;
}
