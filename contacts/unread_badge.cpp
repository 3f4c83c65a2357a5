#include "contacts/unread_badge.h"

#include <algorithm>
#include <string>

CUnreadBadge::~CUnreadBadge() {
    if (m_brush) {
        DeleteObject(m_brush);
        DeleteObject(m_pen);
    }
    if (m_font) {
        DeleteObject(m_font);
    }
}

RECT CUnreadBadge::Draw(HDC dc, const RECT& row, int right, int count) {
    const int rowHeight = row.bottom - row.top;
    const int diameter = rowHeight * 9 / 20;  // 18 pixels in a row of 40
    const int fontHeight = diameter * 3 / 4;
    if (!m_brush) {
        m_brush = CreateSolidBrush(kUnreadBadgeColour);
        m_pen = CreatePen(PS_SOLID, 1, kUnreadBadgeColour);
    }
    if (!m_font || m_fontHeight != fontHeight) {
        if (m_font) {
            DeleteObject(m_font);
        }
        m_fontHeight = fontHeight;
        m_font = CreateFontW(fontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Tahoma");
    }
    const std::wstring text = count > 99 ? L"99+" : std::to_wstring(count);
    const HGDIOBJ oldFont = SelectObject(dc, m_font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    // Round for one digit, a pill for more.
    const int width = std::max(diameter, int(extent.cx) + diameter / 2);
    RECT badge;
    badge.right = right - rowHeight / 5;
    badge.left = badge.right - width;
    badge.top = row.top + (rowHeight - diameter) / 2;
    badge.bottom = badge.top + diameter;

    // An outline of the fill's colour: the shape then covers exactly its
    // rectangle, whatever the system does with a shape drawn without a pen.
    const HGDIOBJ oldBrush = SelectObject(dc, m_brush);
    const HGDIOBJ oldPen = SelectObject(dc, m_pen);
    RoundRect(dc, badge.left, badge.top, badge.right, badge.bottom, diameter, diameter);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);

    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    RECT textRect = badge;
    DrawTextW(dc, text.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    return badge;
}
