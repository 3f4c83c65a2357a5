#include "ui/worker_thread.h"

#include <windows.h>
#include <process.h>

namespace {

struct StartRecord {
    WorkerProc proc;
    void* param;
};

unsigned __stdcall ThreadMain(void* record) {
    StartRecord start = *static_cast<StartRecord*>(record);
    delete static_cast<StartRecord*>(record);
    return start.proc(start.param);
}

}  // namespace

bool StartWorkerThread(WorkerProc proc, void* param) {
    StartRecord* record = new StartRecord{proc, param};
    uintptr_t handle = _beginthreadex(nullptr, 0, &ThreadMain, record, 0, nullptr);
    if (handle == 0) {
        delete record;
        return false;
    }
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return true;
}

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
