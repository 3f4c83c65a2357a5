#pragma once
// Flashing a window's taskbar button to draw the user to it. The calls go
// through one replaceable function, so that tests see what the system is
// asked: no process can read another window's flashing back.
#include <windows.h>

using FlashWindowFunction = BOOL(WINAPI*)(PFLASHWINFO info);
// Puts `function` in the place of FlashWindowEx for the whole process;
// returns the one it replaces.
FlashWindowFunction ReplaceFlashWindow(FlashWindowFunction function);

// The button flashes until the window comes to the front.
void FlashUntilInFront(HWND window);
void StopFlashing(HWND window);
