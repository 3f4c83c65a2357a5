#pragma once
// The small red round badge with a contact's unread count at the right end of
// its row. Its size follows the row's height, so it scales with the rows;
// brush and font are made once and kept.
#include <windows.h>

constexpr COLORREF kUnreadBadgeColour = RGB(230, 30, 30);

class CUnreadBadge {
public:
    CUnreadBadge() = default;
    CUnreadBadge(const CUnreadBadge&) = delete;
    CUnreadBadge& operator=(const CUnreadBadge&) = delete;
    ~CUnreadBadge();

    // Draws the count (more than 99 as "99+") centred on the row's height,
    // ending a margin before `right`; returns the badge's rectangle.
    RECT Draw(HDC dc, const RECT& row, int right, int count);

private:
    HBRUSH m_brush = nullptr;
    HPEN m_pen = nullptr;
    HFONT m_font = nullptr;
    int m_fontHeight = 0;
};
