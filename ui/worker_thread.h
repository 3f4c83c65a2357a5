#pragma once
// Worker threads of the program: each starts with one pointer and returns an
// exit code. The thread is not joined; it ends by returning or with the process.
using WorkerProc = unsigned (*)(void* param);

// Starts proc(param) at normal priority with the default stack size; false if
// no thread could be started (then param has not been passed on).
bool StartWorkerThread(WorkerProc proc, void* param);

#include <windows.h>

// Waits until `event` is set or the time is up, handling meanwhile the
// messages that other threads send to this thread's windows (a worker may be
// waiting in such a send). True when the event was set.
bool WaitHandlingSentMessages(HANDLE event, DWORD timeoutMs);
