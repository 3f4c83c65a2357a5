#pragma once
// The application's main window, reachable from every thread (worker threads
// send it their results).
#include "ui/window.h"

void SetAppMainWindow(CWindow* window);
CWindow* GetAppMainWindow();
// Its window handle, or nullptr before it exists.
HWND GetAppMainWindowHandle();
