#include "tests/support/gdi_object_count.h"

#include <vector>

namespace {

// GetGuiResources counts nothing under Wine. Wine keeps each process's GDI
// handle table in the process itself, where the PEB points to it (as Windows
// does with its shared table): entries of 24 bytes, the handle's upper half
// at byte 12 (its low 7 bits the object's full kind, bit 7 the stock flag)
// and the object's base kind at byte 14 (0 once the object is deleted).
constexpr std::size_t kEntrySize = 24;

// The live, non-stock entries' full kinds; false when the table cannot be read.
bool ReadKinds(HANDLE process, std::vector<unsigned char>& kinds) {
    using QueryProcess = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    struct {
        void* reserved1;
        char* peb;
        void* reserved2[4];
    } basic{};
    if (query == nullptr || query(process, 0, &basic, sizeof basic, nullptr) != 0) {
        return false;
    }
    constexpr std::size_t kTableInPeb = 0xF8, kEntries = 0x10000;
    char* table = nullptr;
    if (!ReadProcessMemory(process, basic.peb + kTableInPeb, &table, sizeof table, nullptr) || table == nullptr) {
        return false;
    }
    std::vector<unsigned char> entries(kEntries * kEntrySize);
    if (!ReadProcessMemory(process, table, entries.data(), entries.size(), nullptr)) {
        return false;
    }
    for (std::size_t i = 0; i < kEntries; ++i) {
        const unsigned char* entry = &entries[i * kEntrySize];
        if (entry[14] != 0 && (entry[12] & 0x80) == 0) {
            kinds.push_back(entry[12] & 0x7F);
        }
    }
    return true;
}

std::string KindName(unsigned char kind) {
    switch (kind) {
        case 0x01: return "dc";
        case 0x04: return "region";
        case 0x08: return "palette";
        case 0x09: return "bitmap";
        case 0x0A: return "font";
        case 0x10: return "brush";
        case 0x21: return "enhmetadc";
        case 0x26: return "metafile";
        case 0x30: return "pen";
        case 0x41: return "memdc";
        case 0x46: return "enhmetafile";
        case 0x50: return "extpen";
        case 0x66: return "metadc";
        default: return "type " + std::to_string(kind);
    }
}

}  // namespace

long GdiObjectCount(HANDLE process) {
    const DWORD counted = GetGuiResources(process, GR_GDIOBJECTS);
    if (counted > 0) {
        return static_cast<long>(counted);
    }
    std::vector<unsigned char> kinds;
    return ReadKinds(process, kinds) ? static_cast<long>(kinds.size()) : -1;
}

std::map<std::string, long> GdiObjectsByKind(HANDLE process) {
    std::map<std::string, long> byKind;
    std::vector<unsigned char> kinds;
    if (ReadKinds(process, kinds)) {
        for (unsigned char kind : kinds) {
            ++byKind[KindName(kind)];
        }
    }
    return byKind;
}
