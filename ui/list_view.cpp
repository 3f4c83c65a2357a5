/*
 * Turns calls in the program's text into messages to a report list, widening strings on the way in
 * and narrowing them on the way out. In the other direction, OnReflectedMessage takes what the
 * control asks of its parent and passes it to the virtual methods for drawing, measuring and text.
 * A virtual list therefore gets its texts at the moment it asks for them.
 */
#include "ui/list_view.h"

#include <algorithm>

bool CListViewCtrl::Create(DWORD style, const RECT& rect, HWND parent, int id) {
    return CreateControl(WC_LISTVIEWW, style, rect, parent, id);
}

int CListViewCtrl::InsertColumn(int column, const std::string& heading, int width) {
    // Held in a local because pszText points into it until the send returns.
    std::wstring text = Gb18030ToWide(heading);
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    col.fmt = LVCFMT_LEFT;
    col.cx = width;
    col.pszText = text.data();
    return int(SendMessage(LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&col)));
}

int CListViewCtrl::InsertItem(int row, const std::string& text) {
    std::wstring wide = Gb18030ToWide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = wide.data();
    return int(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool CListViewCtrl::SetItemText(int row, int column, const std::string& text) {
    std::wstring wide = Gb18030ToWide(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = wide.data();
    return SendMessage(LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string CListViewCtrl::GetItemText(int row, int column) const {
    // The control copies at most the buffer size less one; grow until it fits.
    for (std::size_t size = 256;; size *= 2) {
        std::wstring buffer(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = &buffer[0];
        item.cchTextMax = int(size);
        LRESULT length = SendMessage(LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        // A failed read counts as empty text; cast to size_t, a negative length would become huge.
        if (length < 0) {
            length = 0;
        }
        // A length of 254 surely fits the first buffer (254 + 1 < 256); 255 may be a cut text, so
        // it is read again with 512. Growth ends at 1,048,576 units, where even a cut text is
        // returned.
        if (std::size_t(length) + 1 < size || size >= (1u << 20)) {
            buffer.resize(std::min<std::size_t>(length, size - 1));
            return WideToGb18030(buffer);
        }
    }
}

int CListViewCtrl::GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }

bool CListViewCtrl::GetItemRect(int row, RECT* rect, int part) const {
    // The rectangle carries the request in: left names the part wanted, until the control writes
    // the answer over it.
    rect->left = part;
    return SendMessage(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(rect)) != 0;
}

bool CListViewCtrl::GetSubItemRect(int row, int column, int part, RECT* rect) const {
    // Here top carries the column as well, so both must be set before the send.
    rect->top = column;
    rect->left = part;
    return SendMessage(LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(rect)) != 0;
}

DWORD CListViewCtrl::SetExtendedStyle(DWORD exStyle) {
    // With a mask of 0 exStyle replaces the whole set: styles to keep must be passed again.
    return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
}

void CListViewCtrl::RemeasureItems() {
    // Only a real change of size makes it ask: one pixel narrower and back.
    RECT rect;
    GetWindowRect(m_hWnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    // A width of 200 goes to 201 and back, two real changes that leave the size as it was.
    SetWindowPos(m_hWnd, nullptr, 0, 0, width + 1, height, flags);
    SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, flags);
}

// True marks the message as handled.
bool CListViewCtrl::OnReflectedMessage(UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return true;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return true;
    }
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item;
        // The control may ask for other fields alone, and then there is no text to fill.
        if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
            // Cut to the buffer as the control cuts its own texts.
            const std::wstring text = Gb18030ToWide(VirtualItemText(item.iItem, item.iSubItem));
            lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
        }
        return true;
    }
    return false;
}
