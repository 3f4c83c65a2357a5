#pragma once
// What the heaps of another process hold: committed, in use and free. No
// call tells this from outside a process, so the driver loads heap_walk.dll
// into it (a thread of its own started there runs LoadLibrary), which walks
// the heaps and hands the figures back through a named file mapping.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

constexpr DWORD kMostHeaps = 64;

struct HeapUse {
    std::uint64_t committed = 0;  // what the heap's regions have committed
    std::uint64_t inUse = 0;      // its blocks in use
    std::uint64_t free = 0;       // its free blocks, committed still
};

// The mapping's layout, shared by the driver and the DLL.
struct HeapUseReport {
    LONG done;
    DWORD heaps;
    HeapUse each[kMostHeaps];
    // The process's private committed bytes, read while every heap was
    // locked, so that it and the heaps' figures are of one moment.
    std::uint64_t privateCommitted;
};

struct HeapUseOfProcess {
    std::vector<HeapUse> heaps;
    std::uint64_t privateCommitted = 0;
};

inline void HeapUseMappingName(DWORD pid, wchar_t* name, std::size_t size) {
    std::swprintf(name, size, L"Local\\vesk-heap-use-%lu", static_cast<unsigned long>(pid));
}

// Each heap of process `pid`, in the order the process lists them, and its
// private committed bytes; no heaps when they could not be read (the DLL at
// `dllPath` missing, the process gone, no answer within 10 s).
HeapUseOfProcess HeapUseOf(DWORD pid, const std::wstring& dllPath);
