/*
 * Keeps one atomic pointer to the window, read once per lookup so test and use agree.
 */
#include "ui/main_window.h"

#include <atomic>

namespace {
std::atomic<CWindow*> g_mainWindow{nullptr};
}

void SetAppMainWindow(CWindow* window) { g_mainWindow = window; }
CWindow* GetAppMainWindow() { return g_mainWindow; }

HWND GetAppMainWindowHandle() {
    CWindow* window = g_mainWindow;
    return window ? window->GetSafeHwnd() : nullptr;
}
