#include "tests/e2e/driver/heap_use.h"

#include <algorithm>

namespace {

constexpr DWORD kAnswerMs = 10000;

}  // namespace

HeapUseOfProcess HeapUseOf(DWORD pid, const std::wstring& dllPath) {
    HeapUseOfProcess use;
    if (GetFileAttributesW(dllPath.c_str()) == INVALID_FILE_ATTRIBUTES) return use;
    wchar_t name[64];
    HeapUseMappingName(pid, name, sizeof name / sizeof name[0]);
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HeapUseReport), name);
    if (mapping == nullptr) return use;
    auto* report = static_cast<HeapUseReport*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(HeapUseReport)));
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                     PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, pid);
    const std::size_t pathBytes = (dllPath.size() + 1) * sizeof(wchar_t);
    void* remotePath = process == nullptr ? nullptr
                                          : VirtualAllocEx(process, nullptr, pathBytes, MEM_COMMIT | MEM_RESERVE,
                                                           PAGE_READWRITE);
    if (report != nullptr && remotePath != nullptr &&
        WriteProcessMemory(process, remotePath, dllPath.c_str(), pathBytes, nullptr)) {
        // kernel32 is at the same address in every process of a session.
        auto* loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        HANDLE thread = CreateRemoteThread(process, nullptr, 0, loadLibrary, remotePath, 0, nullptr);
        if (thread != nullptr) {
            // The memory of the path is freed only once the thread is done with it.
            if (WaitForSingleObject(thread, kAnswerMs) == WAIT_OBJECT_0 && report->done) {
                use.heaps.assign(report->each, report->each + std::min<DWORD>(report->heaps, kMostHeaps));
                use.privateCommitted = report->privateCommitted;
                VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
            }
            CloseHandle(thread);
        }
    } else if (remotePath != nullptr) {
        VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
    }
    if (process != nullptr) CloseHandle(process);
    if (report != nullptr) UnmapViewOfFile(report);
    CloseHandle(mapping);
    return use;
}
