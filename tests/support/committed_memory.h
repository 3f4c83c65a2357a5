#pragma once
// The memory a process has committed, as Windows counts it: what the
// program's own code and Windows' libraries in it hold. Under Wine this
// leaves out what Wine's Unix side allocates for the process (its C
// library's heap, the TLS library), which the Linux process's figures count.
#include <windows.h>

#include <cstdint>
#include <map>

struct CommittedMemory {
    std::uint64_t privateBytes = 0;  // heaps, stacks, VirtualAlloc: what private bytes counts on Windows
    std::uint64_t mappedBytes = 0;   // views of sections and files
    std::uint64_t imageBytes = 0;    // executables and libraries
    // The private bytes by the allocation they belong to (its base address):
    // a heap's growth shows as one allocation growing, a block that the
    // heap took for itself or a thread's stack as one coming or going.
    std::map<std::uintptr_t, std::uint64_t> privateByAllocation;
};

// Walks the process's address space (it needs PROCESS_QUERY_INFORMATION);
// all zero when it cannot be read.
CommittedMemory CommittedMemoryOf(HANDLE process);
