#pragma once
// The kernel handles a process holds, for leak checks.
// GetProcessHandleCount answers only for the calling process under Wine;
// the system's handle list, which Wine's server keeps for every process,
// answers for any.
#include <windows.h>

#include <string>
#include <vector>

// The number of handles the process holds; -1 when the list cannot be read.
long HandleCount(DWORD processId);

// One handle of another process, as the caller can see it.
struct OpenHandle {
    std::string kind;  // the object type's name ("Event", "Key", "File", ...), or "type N" when it cannot be asked
    std::string name;  // the object's name, "tid N" of a thread, "pid N" of a process; empty when it has none
};

// Every handle the process holds, each duplicated into the caller to ask its
// kind and name, then closed. The caller needs PROCESS_DUP_HANDLE on the
// process; a handle it cannot duplicate keeps the list's type index as its
// kind. Empty when the list cannot be read.
std::vector<OpenHandle> HandlesOfProcess(DWORD processId);
