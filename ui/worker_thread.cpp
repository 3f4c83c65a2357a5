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
