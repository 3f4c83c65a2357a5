/*
 * Keeps one list of user name and window pairs behind a mutex that every function holds for its
 * whole body. Lookups go by name, removal by handle. Results are handed out as copies, so callers
 * can send messages to a window without holding the lock.
 */
#include "chat/chat_windows.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_lock;
std::vector<OpenChatWindow> g_windows;  // a handful at a time: a plain list

}  // namespace

HWND FindChatWindow(const std::string& userName) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (const OpenChatWindow& open : g_windows) {
        if (open.userName == userName) {
            return open.window;
        }
    }
    return nullptr;
}

bool RegisterChatWindow(const std::string& userName, HWND window) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Checked under the same lock as the insertion, so two threads registering one name cannot
    // both succeed.
    const bool taken = std::any_of(g_windows.begin(), g_windows.end(), [&](const OpenChatWindow& open) {
        return open.userName == userName || open.window == window;
    });
    if (taken || window == nullptr) {
        return false;
    }
    g_windows.push_back({userName, window});
    return true;
}

void UnregisterChatWindow(HWND window) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_windows.erase(std::remove_if(g_windows.begin(), g_windows.end(),
                                   [window](const OpenChatWindow& open) { return open.window == window; }),
                    g_windows.end());
}

std::vector<OpenChatWindow> OpenChatWindows() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_windows;
}
