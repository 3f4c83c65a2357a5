// Finding in a chat window: the find bar's text is looked for in the
// contact's whole history file, not only in the records the view holds; a
// match far back is shown by putting the records around it in the view.
#include "chat/chat_dlg.h"

#include "chat/record_pieces.h"
#include "history/chat_history.h"
#include "res/resource.h"

namespace {

// A find keeps this many matches; the bar says when there were more.
const std::size_t kMostMatches = 10000;
// Records above a match that come into the view with it.
const std::size_t kRecordsBefore = 10;
// A match this close above the view's records has the records between put
// in too; one further away is shown in a page of its own.
const std::size_t kNearRecords = 200;
// The page a match far away is shown in.
const std::size_t kPageAround = 100;

}  // namespace

void CChatDlg::OpenFind() {
    if (!m_findBar.IsCreated()) {
        RECT area;
        GetWindowRect(m_view.GetSafeHwnd(), &area);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
        if (!m_findBar.Create(m_hWnd, area)) {
            return;
        }
    }
    // The match stays marked while the focus is in the bar.
    m_view.SendMessage(EM_HIDESELECTION, FALSE, 0);
    m_findBar.Open();
}

// The view stays where the find has brought it.
void CChatDlg::CloseFind() {
    m_findBar.Close();
    m_found.clear();
    m_view.SendMessage(EM_HIDESELECTION, TRUE, 0);
    ::SetFocus(GetDlgItem(IDC_CHAT_INPUT));
}

void CChatDlg::OnFindTextChanged() {
    m_found.clear();
    m_foundCut = false;
    const TextMatcher matcher(m_findBar.Text());
    if (matcher.Empty()) {
        m_findBar.ShowResult("");
        return;
    }
    SearchChatHistory(m_contactKey, matcher, true, [this](HistoryMatch&& match) {
        m_found.push_back(std::move(match));
        m_foundCut = m_found.size() >= kMostMatches;
        return !m_foundCut;
    });
    if (m_found.empty()) {
        m_findBar.ShowResult("无结果");
        return;
    }
    m_foundAt = m_found.size() - 1;  // the latest first
    ShowFound();
}

void CChatDlg::FindNext(bool forward) {
    if (m_found.empty()) {
        return;
    }
    m_foundAt = (m_foundAt + (forward ? 1 : m_found.size() - 1)) % m_found.size();
    ShowFound();
}

void CChatDlg::ShowFound() {
    m_findBar.ShowResult(std::to_string(m_foundAt + 1) + "/" + std::to_string(m_found.size()) +
                         (m_foundCut ? "+" : ""));
    ShowFoundMatch(m_found[m_foundAt]);
}

void CChatDlg::ShowFoundMatch(const HistoryMatch& match) {
    // Which records the view holds is known only once a page going in is
    // whole: a page put in now would also cut the one still coming short.
    m_matchComing.reset();
    if (!m_pageComing.parts.empty()) {
        m_matchComing = match;
        return;
    }
    const long at = BringRecordIn(match.record);
    if (!m_pageComing.parts.empty()) {
        m_matchComing = match;  // the records around it go in part by part
        return;
    }
    if (at < 0) {
        return;  // the history has changed under the find (cleared)
    }
    m_changingView = true;
    m_view.SetSel(at + long(match.position), at + long(match.position + match.length));
    m_view.SendMessage(EM_SCROLLCARET);
    m_changingView = false;
}

long CChatDlg::BringRecordIn(std::size_t record) {
    const std::size_t first = m_held.NextOlder();
    if (record < first && first - record <= kNearRecords) {
        const std::size_t from = record - std::min(record, kRecordsBefore);
        PutInAbove(LoadChatHistoryPage(m_contactKey, first, first - from));
    } else if (record < first || (m_detached && record >= first + m_held.Count())) {
        const std::size_t from = record - std::min(record, kRecordsBefore);
        const ChatHistoryPage page = LoadChatHistoryPage(m_contactKey, from + kPageAround, kPageAround);
        // A page asked for past the history's end is its last one.
        ShowHistoryPage(page, page.first + page.records.size() < from + kPageAround);
    }
    if (record < m_held.NextOlder()) {
        return -1;
    }
    // The records held above it tell where it begins.
    const ChatHistoryPage held = LoadChatHistoryPage(m_contactKey, record + 1, record + 1 - m_held.NextOlder());
    if (held.records.empty() || held.first != m_held.NextOlder() || held.first + held.records.size() != record + 1) {
        return -1;
    }
    long at = 0;
    for (std::size_t i = 0; i + 1 < held.records.size(); ++i) {
        at += RecordViewLength(held.records[i]);
    }
    return at + RecordTextStart(held.records.back());
}

void CChatDlg::ShowHistoryPage(const ChatHistoryPage& page, bool reachesEnd) {
    const bool loggedOut = m_loggedOutLineAt >= 0;
    m_changingView = true;
    // Cutting a large view's text out would take minutes under Wine; a view made anew is at once empty.
    if (!m_view.StartAnew()) {
        m_view.SetSel(0, -1);
        m_view.ReplaceSel("", false);
    }
    m_changingView = false;
    m_loggedOutLineAt = -1;
    m_held.Reset(page.first + page.records.size());
    PutInAbove(page);
    m_detached = !reachesEnd;
    if (loggedOut) {
        ShowLoggedOutLine();
    }
}
