#include "app/window_lookup.h"

HWND FindProgramWindow(const std::string& title) {
    for (HWND window = FindWindowExA(nullptr, nullptr, nullptr, title.c_str()); window != nullptr;
         window = FindWindowExA(nullptr, window, nullptr, title.c_str())) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId()) {
            return window;
        }
    }
    return nullptr;
}
