#include "tests/support/gdi_object_count.h"

#include <vector>

namespace {

// GetGuiResources counts nothing under Wine. Wine keeps each process's GDI
// handle table in the process itself, where the PEB points to it (as Windows
// does with its shared table): entries of 24 bytes, the handle's upper half
// at byte 12 (the stock flag is its bit 7) and the object type at byte 14
// (0 once the object is deleted).
long CountInHandleTable(HANDLE process) {
    using QueryProcess = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    struct {
        void* reserved1;
        char* peb;
        void* reserved2[4];
    } basic{};
    if (query == nullptr || query(process, 0, &basic, sizeof basic, nullptr) != 0) {
        return -1;
    }
    constexpr std::size_t kTableInPeb = 0xF8, kEntries = 0x10000, kEntrySize = 24;
    char* table = nullptr;
    if (!ReadProcessMemory(process, basic.peb + kTableInPeb, &table, sizeof table, nullptr) || table == nullptr) {
        return -1;
    }
    std::vector<unsigned char> entries(kEntries * kEntrySize);
    if (!ReadProcessMemory(process, table, entries.data(), entries.size(), nullptr)) {
        return -1;
    }
    long count = 0;
    for (std::size_t i = 0; i < kEntries; ++i) {
        const unsigned char* entry = &entries[i * kEntrySize];
        count += entry[14] != 0 && (entry[12] & 0x80) == 0 ? 1 : 0;
    }
    return count;
}

}  // namespace

long GdiObjectCount(HANDLE process) {
    const DWORD counted = GetGuiResources(process, GR_GDIOBJECTS);
    return counted > 0 ? static_cast<long>(counted) : CountInHandleTable(process);
}
