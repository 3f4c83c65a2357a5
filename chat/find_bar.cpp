#include "chat/find_bar.h"

#include "ui/dpi.h"

namespace {

// The strip's height and the width of what has been found, at 96 DPI.
const int kBarHeight = 24;
const int kResultWidth = 70;
const int kGap = 2;

}  // namespace

const CWindow::MessageMap& CFindBar::GetMessageMap() const {
    static const MessageMap map = {
        MapCommand(kTextId, EN_CHANGE, &CFindBar::OnTextChange),
    };
    return map;
}

bool CFindBar::CreateBar(HWND parent, const RECT& area, int id) {
    const RECT bar{area.left, area.top, area.right, area.top + ScalePx(kBarHeight)};
    // Its controls belong to the window's keyboard navigation.
    if (!CreateControl(L"STATIC", WS_CHILD | WS_BORDER | WS_CLIPCHILDREN, bar, parent, id, WS_EX_CONTROLPARENT)) {
        return false;
    }
    const int width = bar.right - bar.left - 2, height = bar.bottom - bar.top - 2;
    const int gap = ScalePx(kGap), result = ScalePx(kResultWidth);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    m_text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, gap,
                             gap, width - result - 3 * gap, height - 2 * gap, m_hWnd,
                             reinterpret_cast<HMENU>(INT_PTR(kTextId)), instance, nullptr);
    m_result = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                               width - result - gap, gap, result, height - 2 * gap, m_hWnd,
                               reinterpret_cast<HMENU>(INT_PTR(kResultId)), instance, nullptr);
    const WPARAM font = WPARAM(::SendMessageW(parent, WM_GETFONT, 0, 0));
    ::SendMessageW(m_text, WM_SETFONT, font, FALSE);
    ::SendMessageW(m_result, WM_SETFONT, font, FALSE);
    return m_text != nullptr && m_result != nullptr;
}

void CFindBar::Open() {
    m_open = true;
    SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetFocus(m_text);
    ::SendMessageW(m_text, EM_SETSEL, 0, -1);
}

void CFindBar::Close() {
    m_open = false;
    ShowWindow(SW_HIDE);
}

bool CFindBar::HasFocus() const { return m_text != nullptr && GetFocus() == m_text; }

std::string CFindBar::Text() const { return WindowText(m_text); }

void CFindBar::ShowResult(const std::string& result) { SetWindowTextOf(m_result, result); }

void CFindBar::OnTextChange() {
    if (m_textChanged) {
        m_textChanged();
    }
}
