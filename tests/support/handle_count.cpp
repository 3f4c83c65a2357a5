/*
 * Lists the open handles of any one process from the system-wide list that ntdll gives out, and
 * names the object behind each. HandleCount and HandlesOfProcess both start from HandleEntries,
 * which keeps the entries of one owner. HandlesOfProcess then duplicates each handle into the
 * calling process, because a handle value has meaning only in its owner, and passes the copy to
 * ObjectText, which returns its type or name as UTF-8. The ntdll functions are looked up at run
 * time and tested for null before use.
 */
#include "tests/support/handle_count.h"

#include <winternl.h>

#include <algorithm>
#include <optional>

namespace {

// SystemHandleInformation (16): a count, then one entry per open handle of
// every process, its owner's id first.
struct HandleEntry {
    // The raw answer is read through this struct, so the order and widths of the fields must stay;
    // on 64-bit, padding brings an entry to 24 bytes.
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ULONG access;
};

constexpr ULONG kSystemHandleInformation = 16;
constexpr ULONG kObjectNameInformation = 1;
constexpr ULONG kObjectTypeInformation = 2;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

template <typename Function>
Function NtdllFunction(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The entries of the process; nothing when the list cannot be read.
std::optional<std::vector<HandleEntry>> HandleEntries(DWORD processId) {
    using QuerySystem = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    const auto query = NtdllFunction<QuerySystem>("NtQuerySystemInformation");
    if (query == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> buffer(1 << 20);
    for (int attempt = 0; attempt < 6; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            // The list can grow between two calls, so the buffer at least doubles (1 MiB, 2 MiB, 4
            // MiB, ...) and leaves 4096 bytes beyond the size asked for.
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status != 0) {
            return std::nullopt;
        }
        const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
        const std::size_t fits = (buffer.size() - sizeof(void*)) / sizeof(HandleEntry);
        // The count takes four bytes, but an entry holds a pointer, so the entries start at the
        // next pointer boundary: byte 8 on 64-bit.
        const auto* entries = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(void*));
        std::vector<HandleEntry> owned;
        for (ULONG i = 0; i < count && i < fits; ++i) {
            if (entries[i].ownerPid == processId) {
                owned.push_back(entries[i]);
            }
        }
        return owned;
    }
    return std::nullopt;
}

std::string Utf8(const UNICODE_STRING& text) {
    const int chars = text.Length / static_cast<int>(sizeof(WCHAR));
    if (text.Buffer == nullptr || chars == 0) {
        return {};
    }
    // The length is passed because a UNICODE_STRING need not end in a null; n therefore counts no
    // terminator.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.Buffer, chars, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.Buffer, chars, out.data(), n, nullptr, nullptr);
    return out;
}

// The object's type name (class 2) or name (class 1), both a UNICODE_STRING
// at the start of the answer; empty when it cannot be asked.
std::string ObjectText(HANDLE handle, ULONG infoClass) {
    using QueryObject = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    static const auto query = NtdllFunction<QueryObject>("NtQueryObject");
    if (query == nullptr) {
        return {};
    }
    alignas(UNICODE_STRING) unsigned char buffer[2048];
    ULONG needed = 0;
    if (query(handle, infoClass, buffer, sizeof buffer, &needed) != 0) {
        return {};
    }
    // The string's Buffer points to text in the local array, so it must be converted before this
    // function returns.
    return Utf8(*reinterpret_cast<const UNICODE_STRING*>(buffer));
}

}  // namespace

long HandleCount(DWORD processId) {
    const auto entries = HandleEntries(processId);
    return entries ? static_cast<long>(entries->size()) : -1;
}

std::vector<OpenHandle> HandlesOfProcess(DWORD processId) {
    std::vector<OpenHandle> handles;
    // The list is taken before OpenProcess, so a caller asking about itself sees neither that
    // handle nor the copies made below.
    const auto entries = HandleEntries(processId);
    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId);
    if (!entries || process == nullptr) {
        if (process != nullptr) {
            CloseHandle(process);
        }
        return handles;
    }
    for (const HandleEntry& entry : *entries) {
        OpenHandle handle{"type " + std::to_string(entry.objectType), {}};
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(entry.value)),
                            GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            if (std::string kind = ObjectText(copy, kObjectTypeInformation); !kind.empty()) {
                handle.kind = kind;
            }
            if (handle.kind == "Thread") {
                handle.name = "tid " + std::to_string(GetThreadId(copy));
            } else if (handle.kind == "Process") {
                handle.name = "pid " + std::to_string(GetProcessId(copy));
            } else {
                handle.name = ObjectText(copy, kObjectNameInformation);
            }
            // Closed in each round, so that the copies do not add to the caller's own handles.
            CloseHandle(copy);
        }
        handles.push_back(std::move(handle));
    }
    CloseHandle(process);
    return handles;
}
