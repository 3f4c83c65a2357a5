#include "ui/text_line_static.h"

#include "ui/text_line.h"
#include "ui/window_text.h"

bool CTextLineStatic::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_DRAWITEM) {
        return false;
    }
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    HDC dc = draw->hDC;
    const int saved = SaveDC(dc);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
        SelectObject(dc, font);
    }
    const LRESULT brush =
        ::SendMessageW(::GetParent(m_hWnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd));
    FillRect(dc, &draw->rcItem, brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_3DFACE));
    SetBkMode(dc, TRANSPARENT);
    DrawTextLine(dc, WindowText(m_hWnd), draw->rcItem, LineAlign::Top);
    RestoreDC(dc, saved);
    return true;
}
