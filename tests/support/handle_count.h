#pragma once
// The number of kernel handles a process holds, for leak checks.
// GetProcessHandleCount answers only for the calling process under Wine;
// the system's handle list, which Wine's server keeps for every process,
// answers for any. -1 when it cannot be read.
#include <windows.h>

long HandleCount(DWORD processId);
