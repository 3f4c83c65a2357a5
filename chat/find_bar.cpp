/*
 * Puts an edit and a static text over the top edge of an area of the parent window, then shows,
 * hides, reads and fills them. Create comes first; after that the controls are only shown and
 * hidden, so the typed text outlasts a Close and stands selected at the next Open.
 */
#include "chat/find_bar.h"

#include "ui/dpi.h"
#include "ui/window_text.h"

namespace {

// The strip's height and the width of what has been found, at 96 DPI.
const int kBarHeight = 22;
const int kResultWidth = 64;

}  // namespace

bool CFindBar::Create(HWND parent, const RECT& area) {
    const int height = ScalePx(kBarHeight), result = ScalePx(kResultWidth);
    const int width = area.right - area.left;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The edit takes what the result leaves: in an area 400 wide at 96 DPI, 336 for the edit and
    // 64 for the result at the right end. Both lack WS_VISIBLE, so nothing shows before Open.
    m_text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, area.left,
                             area.top, width - result, height, parent, reinterpret_cast<HMENU>(INT_PTR(kTextId)),
                             instance, nullptr);
    m_result = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | SS_CENTER | SS_CENTERIMAGE,
                               area.right - result, area.top, result, height, parent,
                               reinterpret_cast<HMENU>(INT_PTR(kResultId)), instance, nullptr);
    if (m_text == nullptr || m_result == nullptr) {
        return false;
    }
    // The parent's own font handle is borrowed, so it has to outlive both controls.
    const WPARAM font = WPARAM(::SendMessageW(parent, WM_GETFONT, 0, 0));
    ::SendMessageW(m_text, WM_SETFONT, font, FALSE);
    ::SendMessageW(m_result, WM_SETFONT, font, FALSE);
    return true;
}

void CFindBar::Open() {
    m_open = true;
    // Over the view, which was made before them.
    for (HWND control : {m_result, m_text}) {
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    ::SetFocus(m_text);
    ::SendMessageW(m_text, EM_SETSEL, 0, -1);
}

void CFindBar::Close() {
    m_open = false;
    ::ShowWindow(m_text, SW_HIDE);
    ::ShowWindow(m_result, SW_HIDE);
}

// GetFocus gives null when no window of this thread has the focus; without the first test a bar
// not yet created would then claim it.
bool CFindBar::HasFocus() const { return m_text != nullptr && GetFocus() == m_text; }

std::string CFindBar::Text() const { return WindowText(m_text); }

void CFindBar::ShowResult(const std::string& result) { SetWindowTextOf(m_result, result); }
