#include "tests/support/committed_memory.h"

CommittedMemory CommittedMemoryOf(HANDLE process) {
    CommittedMemory committed;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    auto at = static_cast<const char*>(system.lpMinimumApplicationAddress);
    const auto end = static_cast<const char*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region{};
    while (at < end && VirtualQueryEx(process, at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT) {
            if (region.Type == MEM_PRIVATE) {
                committed.privateBytes += region.RegionSize;
                committed.privateByAllocation[reinterpret_cast<std::uintptr_t>(region.AllocationBase)] +=
                    region.RegionSize;
            }
            if (region.Type == MEM_MAPPED) committed.mappedBytes += region.RegionSize;
            if (region.Type == MEM_IMAGE) committed.imageBytes += region.RegionSize;
        }
        const auto next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return committed;
}
