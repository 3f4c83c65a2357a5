/*
 * Scales pixels by the screen's DPI, taken as 96 if unreadable: 10 px at 144 DPI become 15.
 */
#include "ui/dpi.h"

namespace {

int ReadScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int SystemDpi() {
    static const int dpi = ReadScreenDpi();  // thread-safe once
    return dpi;
}

int ScalePx(int px) { return MulDiv(px, SystemDpi(), 96); }
