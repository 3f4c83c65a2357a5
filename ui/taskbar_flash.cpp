/*
 * Both requests pass through Flash and the replaceable pointer, differing only in flags.
 */
#include "ui/taskbar_flash.h"

namespace {

FlashWindowFunction g_flashWindow = &FlashWindowEx;

void Flash(HWND window, DWORD flags) {
    // Count and timeout stay 0: the flags govern the duration, the system the rate.
    FLASHWINFO info{sizeof(info), window, flags, 0, 0};
    g_flashWindow(&info);
}

}  // namespace

FlashWindowFunction ReplaceFlashWindow(FlashWindowFunction function) {
    const FlashWindowFunction before = g_flashWindow;
    g_flashWindow = function;
    return before;
}

void FlashUntilInFront(HWND window) { Flash(window, FLASHW_TRAY | FLASHW_TIMERNOFG); }

void StopFlashing(HWND window) { Flash(window, FLASHW_STOP); }
