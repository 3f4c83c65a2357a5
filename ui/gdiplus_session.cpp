/*
 * Holds GDI+ open through a function-local static: the first call starts it, and the destructor
 * shuts it down. A failed start is remembered too, so later calls return false without another
 * try.
 */
#include "ui/gdiplus_session.h"

#include <windows.h>
#include <gdiplus.h>

namespace {

class CGdiplusSession {
public:
    CGdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        m_started = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }
    ~CGdiplusSession() {
        if (m_started) {
            Gdiplus::GdiplusShutdown(m_token);
        }
    }
    bool Started() const { return m_started; }

private:
    ULONG_PTR m_token = 0;
    bool m_started = false;
};

}  // namespace

bool EnsureGdiplus() {
    static const CGdiplusSession session;
    return session.Started();
}
