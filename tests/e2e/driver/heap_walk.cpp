// Loaded into the program by the driver (heap_use.h): walks every heap of
// the process it is loaded in and writes, for each, the bytes its regions
// have committed, the bytes in use and the bytes free, into the file mapping
// the driver made for that process. Then it refuses to stay loaded. It
// allocates nothing on the heaps it walks, so it does not change them.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "tests/e2e/driver/heap_use.h"

namespace {

// The process's private committed bytes, the stack of the thread this runs
// on (made for it) left out.
std::uint64_t PrivateCommitted() {
    std::uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    VirtualQuery(&region, &region, sizeof region);
    const void* ownStack = region.AllocationBase;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE && region.AllocationBase != ownStack) {
            total += region.RegionSize;
        }
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

void WriteHeapUse() {
    wchar_t name[64];
    HeapUseMappingName(GetCurrentProcessId(), name, sizeof name / sizeof name[0]);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (mapping == nullptr) return;
    auto* use = static_cast<HeapUseReport*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(HeapUseReport)));
    if (use != nullptr) {
        HANDLE heaps[kMostHeaps];
        const DWORD count = std::min<DWORD>(GetProcessHeaps(kMostHeaps, heaps), kMostHeaps);
        DWORD locked = 0;
        while (locked < count && HeapLock(heaps[locked])) ++locked;
        use->heaps = 0;
        for (DWORD i = 0; i < locked; ++i) {
            HeapUse& heap = use->each[use->heaps++];
            heap = HeapUse{};
            PROCESS_HEAP_ENTRY entry{};
            while (HeapWalk(heaps[i], &entry)) {
                if (entry.wFlags & PROCESS_HEAP_REGION) {
                    heap.committed += entry.Region.dwCommittedSize;
                } else if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                    heap.inUse += entry.cbData;
                } else if (!(entry.wFlags & PROCESS_HEAP_UNCOMMITTED_RANGE)) {
                    heap.free += entry.cbData;
                }
            }
        }
        use->privateCommitted = PrivateCommitted();
        while (locked > 0) HeapUnlock(heaps[--locked]);
        use->done = 1;
        UnmapViewOfFile(use);
    }
    CloseHandle(mapping);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    WriteHeapUse();
    return FALSE;  // nothing of it stays in the program
}
