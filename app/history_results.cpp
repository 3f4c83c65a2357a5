#include "app/history_results.h"

#include "ui/dpi.h"

namespace {

// Column widths at 96 DPI.
const int kNameWidth = 64;
const int kTimeWidth = 112;
const int kTextWidth = 300;

}  // namespace

bool CHistoryResults::CreateResults(const RECT& rect, HWND parent, int id) {
    const DWORD style = WS_CHILD | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                        LVS_OWNERDATA | LVS_NOSORTHEADER;
    if (!Create(style, rect, parent, id)) {
        return false;
    }
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    InsertColumn(0, "联系人", ScalePx(kNameWidth));
    InsertColumn(1, "时间", ScalePx(kTimeWidth));
    InsertColumn(2, "内容", ScalePx(kTextWidth));
    return true;
}

void CHistoryResults::Search(const std::string& text, NameOfKey nameOfKey) {
    m_search.Stop();
    m_rows.clear();
    m_nameOfKey = std::move(nameOfKey);
    m_ended = text.empty();
    m_cut = false;
    SendMessage(LVM_SETITEMCOUNT, 0, 0);
    if (!m_ended) {
        HWND window = GetParent(m_hWnd);
        m_search.Start(text, [window] { PostMessageW(window, WM_HISTORY_FOUND, 0, 0); });
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CHistoryResults::TakeFound() {
    AllHistorySearch::Found found = m_search.Take();
    for (HistoryMatch& match : found.matches) {
        std::string name = m_nameOfKey ? m_nameOfKey(match.key) : std::string();
        Row row{std::move(match), std::string(), std::string()};
        row.name = name.empty() ? row.match.key : name;
        row.time = HeaderTime(row.match.header);
        m_rows.push_back(std::move(row));
    }
    m_ended = found.ended;
    m_cut = found.cut;
    // The rows keep their places and the selection: only their number grows.
    SendMessage(LVM_SETITEMCOUNT, WPARAM(m_rows.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

const HistoryMatch* CHistoryResults::ChosenMatch() const {
    const int selected = int(SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    const std::size_t row = selected >= 0 ? std::size_t(selected) : 0;
    return row < m_rows.size() ? &m_rows[row].match : nullptr;
}

std::string CHistoryResults::VirtualItemText(int row, int column) const {
    if (row < 0 || std::size_t(row) >= m_rows.size()) {
        return std::string();
    }
    const Row& r = m_rows[std::size_t(row)];
    switch (column) {
        case 0:
            return r.name;
        case 1:
            return r.time;
        default:
            return r.match.around;
    }
}
