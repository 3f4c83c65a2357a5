#include "app/single_copy.h"

#include <cstdint>
#include <vector>

#include "app/vesk_dlg.h"
#include "login/showcode_dlg.h"
#include "text/gb18030.h"

namespace {

const wchar_t kMarkProperty[] = L"Vesk.ProgramFolder";

// The folder as one text for every way of writing it: the long form, upper
// case, without a trailing backslash.
std::wstring FolderKey(const std::string& folder) {
    std::wstring wide = Gb18030ToWide(folder);
    const DWORD needed = GetLongPathNameW(wide.c_str(), nullptr, 0);
    if (needed > 0) {
        std::vector<wchar_t> longer(needed, L'\0');
        const DWORD length = GetLongPathNameW(wide.c_str(), longer.data(), needed);
        if (length > 0 && length < needed) {
            wide.assign(longer.data(), length);
        }
    }
    while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) {
        wide.pop_back();
    }
    if (!wide.empty()) {
        CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    }
    return wide;
}

// 64-bit FNV-1a of the folder's key; never 0, which reads as "no mark".
std::uint64_t FolderMark(const std::string& folder) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : FolderKey(folder)) {
        hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    }
    return hash | 1;
}

// Per session: a copy of another user cannot be brought forward anyway.
std::wstring MutexName(const std::string& folder) {
    const std::uint64_t mark = FolderMark(folder);
    wchar_t name[64];
    wsprintfW(name, L"Local\\Vesk.ProgramFolder.%08lx%08lx", static_cast<unsigned long>(mark >> 32),
              static_cast<unsigned long>(mark & 0xFFFFFFFFu));
    return name;
}

struct Search {
    HANDLE mark;
    HWND found;
};

BOOL CALLBACK FindMarked(HWND window, LPARAM lParam) {
    Search& search = *reinterpret_cast<Search*>(lParam);
    if (GetPropW(window, kMarkProperty) == search.mark) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

bool HoldProgramFolder(const std::string& folder) {
    // Never closed: the system lets it go with the process, however it ends.
    const HANDLE held = CreateMutexW(nullptr, FALSE, MutexName(folder).c_str());
    const bool first = held != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    if (held != nullptr && !first) {
        CloseHandle(held);
    }
    return first;
}

void MarkProgramFolderWindow(HWND window, const std::string& folder) {
    SetPropW(window, kMarkProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(FolderMark(folder))));
}

bool BringHolderForward(const std::string& folder) {
    Search search{reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(FolderMark(folder))), nullptr};
    for (int tries = 0; tries < 30 && search.found == nullptr; ++tries) {
        if (tries > 0) {
            Sleep(100);
        }
        EnumWindows(FindMarked, reinterpret_cast<LPARAM>(&search));
    }
    if (search.found == nullptr) {
        return false;
    }
    DWORD holder = 0;
    GetWindowThreadProcessId(search.found, &holder);
    AllowSetForegroundWindow(holder);  // this start has the user's attention; the holder may take it
    // Posted: a copy that does not answer never holds this one up.
    return PostMessageW(search.found, AnotherCopyStartedMessage(), 0, 0) != FALSE;
}

UINT AnotherCopyStartedMessage() {
    static const UINT message = RegisterWindowMessageW(L"Vesk.AnotherCopyStarted");
    return message;
}

// What the user sees of the program comes to the front: the main window, or
// before the login the login window.
LRESULT CVeskDlg::OnAnotherCopyStarted(WPARAM, LPARAM) {
    if (m_bLoggedIn) {
        ShowFromTray();
    } else if (m_loginWindow != nullptr) {
        m_loginWindow->ShowWindow(SW_SHOWNORMAL);
        SetForegroundWindow(m_loginWindow->GetSafeHwnd());
    }
    return 0;
}
