#include "contacts/wx_list_ctrl.h"

#include "directory/row_model.h"
#include "text/gb18030.h"
#include "ui/dpi.h"
#include "ui/text_line.h"
#include "unread/unread_messages.h"

#include <algorithm>

namespace {

// Pixel figures at 96 DPI; they are drawn at ScalePx of them.
const int kRowHeight = 40;
const COLORREF kSelectedText = RGB(255, 255, 255);
const COLORREF kSelectedBack = RGB(150, 200, 0);
const COLORREF kNormalBack = RGB(245, 245, 245);
const COLORREF kFocusFrame = RGB(0, 128, 0);
const int kTextIndent = 45;    // the names start right of the head image
const int kImageRight = 36;    // the head image ends here, in client coordinates
const int kImageMargin = 2;    // above and below the head image
const int kNameColumnWidth = 240;
const int kBadgeGap = 4;       // between the names and the unread badge
const std::string kGroupMark = "[群] ";

// Posted to the list by its decoder when head images have been decoded.
const UINT kHeadsDecoded = WM_APP + 1;

HFONT CreateRowFont(int height, int width, int weight, bool italic) {
    return CreateFontW(ScalePx(height), ScalePx(width), 0, 0, weight, italic, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"微软雅黑");
}

}  // namespace

CWXListCtrl::~CWXListCtrl() {
    if (m_nameFont) {
        DeleteObject(m_nameFont);
    }
    if (m_remarkFont) {
        DeleteObject(m_remarkFont);
    }
}

bool CWXListCtrl::CreateContactList(const RECT& rect, HWND parent, int id) {
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_OWNERDRAWFIXED | LVS_OWNERDATA, rect, parent,
                id)) {
        return false;
    }
    ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumn(0, "", ScalePx(kNameColumnWidth));
    InsertColumn(1, "", 1);
    InsertColumn(2, "", 1);
    // The row height is asked for only when the size changes; ask now that
    // the list is a report view.
    RemeasureItems();
    m_decoder.Start(m_hWnd, kHeadsDecoded);
    return true;
}

const CWindow::MessageMap& CWXListCtrl::GetMessageMap() const {
    static const MessageMap map = {
        MapMessage(WM_CHAR, &CWXListCtrl::OnChar),
        MapMessage(WM_GETDLGCODE, &CWXListCtrl::OnGetDlgCode),
        MapMessage(WM_KEYDOWN, &CWXListCtrl::OnKeyDown),
        MapMessage(kHeadsDecoded, &CWXListCtrl::OnHeadsDecoded),
    };
    return map;
}

// Printable characters search; the list's own search by the start of column 0
// (which begins with the nickname and its "||||") never runs.
LRESULT CWXListCtrl::OnChar(WPARAM wParam, LPARAM) {
    const wchar_t unit = wchar_t(wParam);
    if (unit < 0x20 || unit == 0x7F) {
        return Default();
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_highSurrogate = unit;
        return 0;
    }
    std::wstring typed;
    if (unit >= 0xDC00 && unit < 0xE000 && m_highSurrogate) {
        typed += m_highSurrogate;
    }
    typed += unit;
    m_highSurrogate = 0;
    const std::string character = WideToGb18030(typed);
    const std::string& text = m_search.Type(character, GetTickCount64());
    // A longer text may still fit the row found; a new one looks further on.
    const int selected = SelectedRow();
    const int from = text.size() > character.size() ? selected : selected + 1;
    const int row = FindMatchingRow(GetItemCount(), from, text, [this](int r) { return m_rows[r].column0; });
    if (row >= 0) {
        SelectRow(row);
    }
    return 0;
}

int CWXListCtrl::SelectedRow() const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }

LRESULT CWXListCtrl::OnGetDlgCode(WPARAM wParam, LPARAM lParam) {
    const LRESULT code = Default();
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (message && message->message == WM_KEYDOWN && wParam == VK_ESCAPE && m_search.Active(GetTickCount64())) {
        return code | DLGC_WANTMESSAGE;  // the search's, not the dialog's
    }
    return code;
}

LRESULT CWXListCtrl::OnKeyDown(WPARAM wParam, LPARAM) {
    if (wParam == VK_ESCAPE && m_search.Active(GetTickCount64())) {
        m_search.Clear();
        return 0;
    }
    return Default();
}

void CWXListCtrl::SelectRow(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    SendMessage(LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

void CWXListCtrl::FillRows(std::vector<ContactRow> rows) {
    // The image jobs are the filled rows', in this order.
    for (const ContactRow& row : rows) {
        m_filledHeadPaths.push_back(row.headPath);
    }
    {
        std::lock_guard<std::mutex> guard(m_userNamesLock);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            m_rowOfUserName.emplace(rows[i].userName, int(m_rows.size() + i));  // the first row of a user name wins
        }
        if (m_rows.empty()) {
            m_rows = std::move(rows);
        } else {
            m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        }
    }
    // The rows are in before the control knows of them, so every drawing finds its row.
    SendMessage(LVM_SETITEMCOUNT, WPARAM(m_rows.size()));
}

const ContactRow* CWXListCtrl::RowAt(int row) const {
    return row >= 0 && std::size_t(row) < m_rows.size() ? &m_rows[std::size_t(row)] : nullptr;
}

std::string CWXListCtrl::VirtualItemText(int row, int column) const {
    const ContactRow* contact = RowAt(row);
    if (contact == nullptr) {
        return std::string();
    }
    switch (column) {
        case 0: return contact->column0;
        case 1: return contact->key;
        case 2: return contact->userName;
        default: return std::string();
    }
}

int CWXListCtrl::FindRowOfUserName(const std::string& userName) const {
    std::lock_guard<std::mutex> guard(m_userNamesLock);
    const auto found = m_rowOfUserName.find(userName);
    return found == m_rowOfUserName.end() ? -1 : found->second;
}

std::optional<ContactRow> CWXListCtrl::FindContactOfUserName(const std::string& userName, int* row) const {
    std::lock_guard<std::mutex> guard(m_userNamesLock);
    const auto found = m_rowOfUserName.find(userName);
    if (found == m_rowOfUserName.end()) {
        return std::nullopt;
    }
    const ContactRow& contact = m_rows[std::size_t(found->second)];
    *row = found->second;
    return ContactRow{contact.column0, contact.key, contact.userName, std::string()};
}

// The image drawn so far stays until the new one has been decoded; a file not
// drawn yet is decoded when its row is.
void CWXListCtrl::HeadImageLanded(int filledRow) {
    if (filledRow < 0 || std::size_t(filledRow) >= m_filledHeadPaths.size()) {
        return;
    }
    const auto head = m_heads.find(m_filledHeadPaths[std::size_t(filledRow)]);
    if (head != m_heads.end()) {
        head->second.decoding = m_decoder.Request(head->first, head->second.width, head->second.height);
    }
}

void CWXListCtrl::InvalidateRowsShowing(const std::string& path) {
    const int top = int(SendMessage(LVM_GETTOPINDEX));
    const int last = std::min(int(m_rows.size()), top + int(SendMessage(LVM_GETCOUNTPERPAGE)) + 1);
    for (int shown = std::max(top, 0); shown < last; ++shown) {
        RECT rect;
        if (m_rows[shown].headPath == path && GetItemRect(shown, &rect, LVIR_BOUNDS)) {
            InvalidateRect(m_hWnd, &rect, FALSE);
        }
    }
}

LRESULT CWXListCtrl::OnHeadsDecoded(WPARAM, LPARAM) {
    for (CImageDecoder::Done& done : m_decoder.TakeDone()) {
        const auto head = m_heads.find(done.path);
        if (head == m_heads.end() || head->second.decoding != done.ticket) {
            continue;  // asked for a file or a size that is no longer shown
        }
        head->second.decoding = 0;
        head->second.image = std::move(done.image);
        InvalidateRowsShowing(done.path);  // rows that share the file show it too
    }
    return 0;
}

void CWXListCtrl::FitNameColumn() {
    // The name column takes what the border, the vertical scroll bar and the
    // two 1-pixel columns leave, so that no horizontal scroll bar appears
    // (240 at 96 DPI in the 260-pixel window).
    RECT rect;
    GetWindowRect(m_hWnd, &rect);
    const int width = rect.right - rect.left - 2 * GetSystemMetrics(SM_CXBORDER) - GetSystemMetrics(SM_CXVSCROLL) - 2;
    SendMessage(LVM_SETCOLUMNWIDTH, 0, width > 0 ? width : 0);
}

void CWXListCtrl::MeasureItem(MEASUREITEMSTRUCT* measure) { measure->itemHeight = ScalePx(kRowHeight); }

void CWXListCtrl::DrawItem(const DRAWITEMSTRUCT* draw) {
    HDC dc = draw->hDC;
    const int row = int(draw->itemID);
    RECT rowRect = draw->rcItem;

    const COLORREF oldText = GetTextColor(dc);
    const COLORREF oldBack = GetBkColor(dc);
    if (draw->itemState & ODS_SELECTED) {
        SetTextColor(dc, kSelectedText);
        SetBkColor(dc, kSelectedBack);
    } else {
        SetBkColor(dc, kNormalBack);
    }
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rowRect, nullptr, 0, nullptr);  // fill with the background colour

    if (draw->itemState & ODS_FOCUS) {
        HBRUSH frame = CreateSolidBrush(kFocusFrame);
        FrameRect(dc, &rowRect, frame);
        DeleteObject(frame);
    }

    const ContactRow* contact = RowAt(row);
    if (contact == nullptr) {
        return;
    }
    const RowNames names = SplitColumn0(contact->column0);
    RECT label{};
    GetSubItemRect(row, 0, LVIR_LABEL, &label);
    RECT textRect = label;
    textRect.left += ScalePx(kTextIndent);
    const int unread = m_pUnread ? m_pUnread->Count(contact->userName) : 0;
    if (unread > 0) {
        RECT client{};
        GetClientRect(m_hWnd, &client);  // the row may reach under the scroll bar
        const RECT badge = m_badge.Draw(dc, rowRect, std::min(rowRect.right, client.right), unread);
        textRect.right = std::min(textRect.right, badge.left - ScalePx(kBadgeGap));  // the names end before it
    }

    if (!m_nameFont) {
        m_nameFont = CreateRowFont(22, 8, 400, false);
        m_remarkFont = CreateRowFont(17, 7, 0, true);
    }
    HGDIOBJ oldFont = SelectObject(dc, m_nameFont);
    // A group's row is marked in front of its name; the name itself stays the group's.
    const std::string nickname = contact->group ? kGroupMark + names.nickname : names.nickname;
    if (!names.remark.empty()) {
        DrawTextLine(dc, nickname, textRect, LineAlign::Top);
        SelectObject(dc, m_remarkFont);
        DrawTextLine(dc, names.remark, textRect, LineAlign::Bottom);
    } else {
        DrawTextLine(dc, nickname, textRect, LineAlign::Middle);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);

    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const int margin = ScalePx(kImageMargin);
    RECT imageRect{label.left, label.top + margin, ScalePx(kImageRight), label.bottom - margin};
    DrawHeadImage(dc, contact->headPath, imageRect);
    if (m_rowShown) {
        m_rowShown(row);
    }
}

// The image when it has been decoded at this size; until then, and for a
// file that gives none, the image area keeps the row's background.
void CWXListCtrl::DrawHeadImage(HDC dc, const std::string& path, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (path.empty() || width <= 0 || height <= 0) {
        return;
    }
    Head& head = m_heads[path];
    if (head.width != width || head.height != height) {
        head.width = width;
        head.height = height;
        head.image.Destroy();
        head.decoding = m_decoder.Request(path, width, height);
        return;
    }
    head.image.Draw(dc, rect.left, rect.top, width, height);
}

void CWXListCtrl::RemoveAllRows() {
    SendMessage(LVM_DELETEALLITEMS);
    m_heads.clear();
    std::lock_guard<std::mutex> guard(m_userNamesLock);
    m_rows.clear();  // after the control's rows: no drawing asks for them now
    m_filledHeadPaths.clear();
    m_rowOfUserName.clear();
}

void CWXListCtrl::IndexUserNames() {
    m_rowOfUserName.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rowOfUserName.emplace(m_rows[i].userName, int(i));  // the first row of a user name wins
    }
}

void CWXListCtrl::PutRow(ContactRow row) {
    std::vector<ContactRow> one;
    one.push_back(std::move(row));
    PutRows(std::move(one));
}

void CWXListCtrl::PutRows(std::vector<ContactRow> rows) {
    bool added = false;
    std::vector<int> changed;
    {
        std::lock_guard<std::mutex> guard(m_userNamesLock);
        for (ContactRow& row : rows) {
            const auto existing = m_rowOfUserName.find(row.userName);
            if (existing != m_rowOfUserName.end()) {
                ContactRow& shown = m_rows[std::size_t(existing->second)];
                shown.column0 = std::move(row.column0);
                shown.key = std::move(row.key);
                changed.push_back(existing->second);
                continue;
            }
            auto at = m_rows.end();
            if (!row.official) {
                at = std::find_if(m_rows.begin(), m_rows.end(), [](const ContactRow& r) { return r.official; });
            }
            const int place = int(at - m_rows.begin());
            // The rows after it move down one; a later row of the same user name finds this one.
            for (auto& [name, index] : m_rowOfUserName) {
                if (index >= place) ++index;
            }
            m_rowOfUserName.emplace(row.userName, place);
            m_rows.insert(at, std::move(row));
            added = true;
        }
    }
    // The control is told once, however many rows came: under Wine each
    // count it is given lays the whole list out again.
    if (added) {
        SendMessage(LVM_SETITEMCOUNT, WPARAM(m_rows.size()), LVSICF_NOSCROLL);
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    for (const int row : changed) {
        SendMessage(LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
    }
}

bool CWXListCtrl::RemoveRow(const std::string& userName) {
    const int row = FindRowOfUserName(userName);
    if (row < 0) {
        return false;
    }
    // The control forgets the row before the list does: no drawing asks for it.
    SendMessage(LVM_SETITEMCOUNT, WPARAM(m_rows.size() - 1), LVSICF_NOSCROLL);
    {
        std::lock_guard<std::mutex> guard(m_userNamesLock);
        m_rows.erase(m_rows.begin() + row);
        IndexUserNames();
    }
    InvalidateRect(m_hWnd, nullptr, FALSE);
    return true;
}

void CWXListCtrl::RedrawContactRows(const std::string& userName) {
    // Rows out of sight are drawn as they are when they come into view: only
    // those on the screen are looked at, however long the list.
    const int first = int(SendMessage(LVM_GETTOPINDEX));
    const int end = std::min(int(m_rows.size()), first + int(SendMessage(LVM_GETCOUNTPERPAGE)) + 1);
    for (int row = std::max(first, 0); row < end; ++row) {
        if (m_rows[row].userName == userName) {
            SendMessage(LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
        }
    }
}
