#include "contacts/wx_list_ctrl.h"

#include "contacts/row_model.h"
#include "ui/dpi.h"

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
const UINT kTextFormat = DT_SINGLELINE | DT_LEFT;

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
    if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_OWNERDRAWFIXED, rect, parent, id)) {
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
    return true;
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

    const RowNames names = SplitColumn0(GetItemText(row, 0));
    RECT label{};
    GetSubItemRect(row, 0, LVIR_LABEL, &label);
    RECT textRect = label;
    textRect.left += ScalePx(kTextIndent);

    if (!m_nameFont) {
        m_nameFont = CreateRowFont(22, 8, 400, false);
        m_remarkFont = CreateRowFont(17, 7, 0, true);
    }
    HGDIOBJ oldFont = SelectObject(dc, m_nameFont);
    if (!names.remark.empty()) {
        DrawProgramText(dc, names.nickname, &textRect, kTextFormat | DT_TOP);
        SelectObject(dc, m_remarkFont);
        DrawProgramText(dc, names.remark, &textRect, kTextFormat | DT_BOTTOM);
    } else {
        DrawProgramText(dc, names.nickname, &textRect, kTextFormat | DT_VCENTER);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);

    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const int margin = ScalePx(kImageMargin);
    RECT imageRect{label.left, label.top + margin, ScalePx(kImageRight), label.bottom - margin};
    if (row >= 0 && std::size_t(row) < m_headPaths.size()) {
        DrawHeadImage(dc, m_headPaths[row], imageRect);
    }
}

void CWXListCtrl::DrawHeadImage(HDC dc, const std::string& path, const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    auto cached = m_heads.find(path);
    if (cached == m_heads.end() || cached->second.GetWidth() != width || cached->second.GetHeight() != height) {
        // A file that cannot be decoded is not kept: it is tried again next time.
        CImageFile image;
        if (!image.Load(path)) {
            return;
        }
        cached = m_heads.insert_or_assign(path, image.Scaled(width, height)).first;
    }
    cached->second.Draw(dc, rect.left, rect.top, width, height);
}
