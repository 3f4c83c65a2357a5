#include "app/sync_check_thread.h"

#include "app/message_delivery.h"
#include "app/window_messages.h"
#include "protocol/stop_signal.h"
#include "protocol/sync_check.h"
#include "ui/worker_thread.h"

// Shared by the owner and the thread, so that neither outlives what it uses.
struct CSyncCheckThread::State {
    CWebSession* session = nullptr;
    HWND mainWindow = nullptr;
    StopSignal stop;
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~State() { CloseHandle(ended); }
};

namespace {

unsigned SyncCheckThread(void* param) {
    std::unique_ptr<std::shared_ptr<CSyncCheckThread::State>> start(
        static_cast<std::shared_ptr<CSyncCheckThread::State>*>(param));
    const std::shared_ptr<CSyncCheckThread::State> state = *start;
    RunSyncCheckLoop(
        *state->session, state->stop,
        [&state](const SyncedMessage& message) {
            DeliverIncomingMessage(state->mainWindow, message);
        },
        [&state] { PostMessageA(state->mainWindow, WM_SESSION_ENDED, 0, 0); });
    SetEvent(state->ended);
    return 1;
}

}  // namespace

CSyncCheckThread::~CSyncCheckThread() {
    if (m_state) {
        m_state->stop.Stop();  // the thread keeps its own share of the state
    }
}

bool CSyncCheckThread::Start(CWebSession* session, HWND mainWindow) {
    if (m_state && WaitForSingleObject(m_state->ended, 0) != WAIT_OBJECT_0) {
        return false;
    }
    m_state.reset();
    auto state = std::make_shared<State>();
    state->session = session;
    state->mainWindow = mainWindow;
    auto* start = new std::shared_ptr<State>(state);
    if (!StartWorkerThread(&SyncCheckThread, start)) {
        delete start;
        return false;
    }
    m_state = state;
    return true;
}

bool CSyncCheckThread::Stop(DWORD timeoutMs) {
    if (!m_state) {
        return true;
    }
    m_state->stop.Stop();
    if (m_state->session->internetSession) {
        m_state->session->internetSession->Close();
    }
    return WaitHandlingSentMessages(m_state->ended, timeoutMs);
}
