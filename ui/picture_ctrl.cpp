/*
 * Loads a picture, sizes the control to it and paints the current frame, from the window's
 * messages or from a playing thread. Load only replaces the image; Draw must follow to resize the
 * control and start an animation. The image is shared without a lock, so the thread is stopped
 * before the image changes or the window goes.
 */
#include "ui/picture_ctrl.h"

#include "ui/dpi.h"

const CWindow::MessageMap& CPictureCtrl::GetMessageMap() const {
    static const MessageMap map = {
        MapMessage(WM_PAINT, &CPictureCtrl::OnPaint),
        MapMessage(WM_PRINTCLIENT, &CPictureCtrl::OnPrintClient),
        MapMessage(WM_DESTROY, &CPictureCtrl::OnDestroy),
    };
    return map;
}

CPictureCtrl::~CPictureCtrl() { UnLoad(); }

bool CPictureCtrl::Load(const std::string& path) {
    // Stops the thread before its image is replaced; a failed load then leaves the control empty.
    UnLoad();
    return m_image.Load(path);
}

bool CPictureCtrl::Load(const char* name, const char* type) {
    UnLoad();
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes && m_image.LoadFromMemory(bytes, SizeofResource(module, found));
}

bool CPictureCtrl::Draw() {
    if (!m_hWnd || m_image.IsNull()) {
        return false;
    }
    // A thread that ended by itself is still joinable, and assigning over a joinable std::thread
    // would terminate the program.
    StopPlaying();
    m_frame = 0;
    SetWindowPos(m_hWnd, nullptr, 0, 0, ScalePx(m_image.GetWidth()), ScalePx(m_image.GetHeight()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_image.FrameCount() > 1) {
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // Set before the thread starts, or it could overwrite the false that a quickly ending
        // thread leaves.
        m_playing = true;
        m_player = std::thread(&CPictureCtrl::Play, this);
    }
    return true;
}

void CPictureCtrl::UnLoad() {
    StopPlaying();
    m_image.Destroy();
    m_frame = 0;
    if (m_hWnd) {
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CPictureCtrl::StopPlaying() {
    if (m_player.joinable()) {
        // The event is manual-reset, so the signal holds even if the thread is not waiting yet.
        // Its handle is closed only after the join.
        SetEvent(m_stop);
        m_player.join();
    }
    if (m_stop) {
        CloseHandle(m_stop);
        m_stop = nullptr;
    }
}

// The playing thread: the frames are read-only while it runs, and it draws
// through its own device context, so it needs nothing from the window's thread.
// Once the control has been seen and is then hidden (with its window or on
// its own), the playing ends and so does the thread: nobody sees the frames.
void CPictureCtrl::Play() {
    struct Ended {
        std::atomic<bool>& playing;
        ~Ended() { playing = false; }
    } ended{m_playing};
    std::size_t frame = 0;
    bool seen = false;
    // One wait serves as both frame delay and stop check: a timeout means the next frame is due,
    // the event ends the loop.
    while (WaitForSingleObject(m_stop, DWORD(m_image.FrameDelayMs(frame))) == WAIT_TIMEOUT) {
        const bool visible = IsWindowVisible(m_hWnd) != FALSE;
        if (seen && !visible) {
            break;
        }
        // A control not yet shown does not end the playing; only hiding after being seen does.
        seen = seen || visible;
        // Three frames run 0, 1, 2, 0.
        frame = (frame + 1) % m_image.FrameCount();
        m_frame = frame;
        if (HDC dc = GetDC(m_hWnd)) {
            PaintFrame(dc);
            ReleaseDC(m_hWnd, dc);
        }
    }
}

void CPictureCtrl::PaintFrame(HDC dc) const {
    m_image.DrawFrame(m_frame, dc, 0, 0, ScalePx(m_image.GetWidth()), ScalePx(m_image.GetHeight()));
}

LRESULT CPictureCtrl::OnPaint(WPARAM, LPARAM) {
    // Without a picture the static control paints itself.
    if (m_image.IsNull()) {
        return Default();
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    PaintFrame(dc);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CPictureCtrl::OnPrintClient(WPARAM wParam, LPARAM) {
    if (m_image.IsNull()) {
        return Default();
    }
    PaintFrame(reinterpret_cast<HDC>(wParam));
    return 0;
}

LRESULT CPictureCtrl::OnDestroy(WPARAM, LPARAM) {
    // The thread draws on this window, so it must be joined while the handle is still valid.
    StopPlaying();
    return Default();
}
