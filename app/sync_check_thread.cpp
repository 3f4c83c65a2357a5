#include "app/sync_check_thread.h"

#include "app/message_delivery.h"
#include "app/window_messages.h"
#include "service/sync_check.h"
#include "ui/worker_thread.h"

bool CSyncCheckThread::Start(CWorkerGroup& workers, CWebSession* session, HWND mainWindow,
                             const CWXListCtrl& contacts) {
    if (m_worker && !m_worker->Ended()) {
        return false;
    }
    m_worker = workers.Start([session, mainWindow, contacts = &contacts](const StopSignal& stop) {
        RunSyncCheckLoop(
            *session, stop,
            [session, mainWindow, contacts, &stop](const SyncedMessage& message) {
                // Stopped, the program ends and waits a bounded while for
                // this: what has come goes straight into the histories.
                if (stop.Stopped()) {
                    StoreIncomingMessage(*contacts, session->CurrentLogin(), message);
                } else {
                    DeliverIncomingMessage(mainWindow, *contacts, session->CurrentLogin(), message);
                }
            },
            [mainWindow] { PostMessageA(mainWindow, WM_SESSION_ENDED, 0, 0); });
    });
    return m_worker != nullptr;
}

bool CSyncCheckThread::Stop(DWORD timeoutMs) {
    if (!m_worker) {
        return true;
    }
    m_worker->Stop();
    // After a timeout m_worker is kept, so Start refuses until that worker has really ended.
    return m_worker->WaitEnded(timeoutMs);
}
