/*
 * Steps through top-level windows by title and keeps the first whose process id matches.
 */
#include "app/window_lookup.h"

#include "ui/window_text.h"

HWND FindProgramWindow(const std::string& title) {
    const std::wstring wide = Gb18030ToWide(title);
    // Each search resumes behind the last match, so another program's namesake in front cannot
    // hide ours.
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, wide.c_str()); window != nullptr;
         window = FindWindowExW(nullptr, window, nullptr, wide.c_str())) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) {
            return window;
        }
    }
    return nullptr;
}
