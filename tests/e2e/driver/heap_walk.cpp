// Loaded into the program by the driver (heap_use.h): walks every heap of
// the process it is loaded in and writes, for each, the bytes its regions
// have committed, the bytes in use and the bytes free, into the file mapping
// the driver made for that process. Then it refuses to stay loaded. It
// allocates nothing on the heaps it walks, so it does not change them.
#include <windows.h>

#include <cstdio>

#include "tests/e2e/driver/heap_use.h"

namespace {

void WriteHeapUse() {
    wchar_t name[64];
    HeapUseMappingName(GetCurrentProcessId(), name, sizeof name / sizeof name[0]);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (mapping == nullptr) return;
    auto* use = static_cast<HeapUseReport*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(HeapUseReport)));
    if (use != nullptr) {
        HANDLE heaps[kMostHeaps];
        const DWORD count = GetProcessHeaps(kMostHeaps, heaps);
        use->heaps = 0;
        for (DWORD i = 0; i < count && i < kMostHeaps; ++i) {
            HeapUse& heap = use->each[use->heaps++];
            heap = HeapUse{};
            if (!HeapLock(heaps[i])) continue;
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
            HeapUnlock(heaps[i]);
        }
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
