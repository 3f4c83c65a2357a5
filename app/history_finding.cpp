// The main window's search through every contact's history: the entry
// between the top band and the list, and its results in the list's place
// while it holds a text. A result opens its contact's chat at its record.
#include "app/vesk_dlg.h"

#include <memory>
#include <unordered_map>

#include "chat/chat_dlg.h"
#include "chat/chat_windows.h"
#include "res/resource.h"

void CVeskDlg::CreateHistorySearch() {
    HWND entry = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                 0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(INT_PTR(IDC_HISTORY_SEARCH)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(entry, WM_SETFONT, WPARAM(SendMessage(WM_GETFONT)), FALSE);
    SendMessageW(entry, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Gb18030ToWide("搜索聊天记录").c_str()));
    m_historyResults.CreateResults(RECT{}, m_hWnd, IDC_HISTORY_RESULTS);
}

void CVeskDlg::OnHistorySearchChange() {
    const std::string text = WindowText(GetDlgItem(IDC_HISTORY_SEARCH));
    m_historyResults.ShowWindow(text.empty() ? SW_HIDE : SW_SHOW);
    m_list.ShowWindow(text.empty() ? SW_SHOW : SW_HIDE);
    // The names as the rows show them now, for the results to come.
    auto names = std::make_shared<std::unordered_map<std::string, std::string>>();
    for (int row = 0; const ContactRow* contact = m_list.RowAt(row); ++row) {
        names->emplace(contact->key, RowDisplayName(contact->column0));
    }
    m_historyResults.Search(text, [names](const std::string& key) {
        const auto found = names->find(key);
        return found != names->end() ? found->second : std::string();
    });
}

LRESULT CVeskDlg::OnHistoryFound(WPARAM, LPARAM) {
    m_historyResults.TakeFound();
    return 0;
}

LRESULT CVeskDlg::OnDblclkHistoryResults(NMHDR* header) {
    if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0) {
        OpenChosenResult();
    }
    return 0;
}

int CVeskDlg::RowOfContactKey(const std::string& key) const {
    for (int row = 0; m_list.RowAt(row) != nullptr; ++row) {
        if (ContactKeyOfRow(row) == key) {
            return row;
        }
    }
    return -1;
}

void CVeskDlg::OpenChosenResult() {
    const HistoryMatch* chosen = m_historyResults.ChosenMatch();
    if (chosen == nullptr) {
        return;
    }
    const HistoryMatch match = *chosen;  // the results may grow while the window opens
    const int row = RowOfContactKey(match.key);
    if (row < 0) {
        return;  // a history of no contact of this session: nowhere to open it
    }
    OpenOrShowChatWindow(row);
    if (auto* chat = dynamic_cast<CChatDlg*>(CWindow::FromHandle(FindChatWindow(m_list.GetItemText(row, 2))))) {
        chat->ShowFoundMatch(match);
    }
}

bool CVeskDlg::TakeShortcut(const MSG& message) {
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    HWND entry = GetDlgItem(IDC_HISTORY_SEARCH);
    if (CtrlHeld() && message.wParam == 'F') {
        ::SetFocus(entry);
        SendMessageW(entry, EM_SETSEL, 0, -1);
        return true;
    }
    HWND results = m_historyResults.GetSafeHwnd();
    if (message.hwnd != entry && message.hwnd != results) {
        return false;
    }
    switch (message.wParam) {
        case VK_ESCAPE:  // the list again, and the program goes on
            SetWindowTextOf(entry, "");
            ::SetFocus(m_list.GetSafeHwnd());
            return true;
        case VK_RETURN:
            OpenChosenResult();
            return true;
        case VK_DOWN:
            if (message.hwnd == entry && IsWindowVisible(results)) {
                ::SetFocus(results);
                return true;
            }
            return false;
        default:
            return false;
    }
}
