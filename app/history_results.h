#pragma once
// The main window's search through every contact's history: the matches as
// rows (contact, time, the text around the match), filled as the search
// finds them. The search runs on a thread of its own (search/
// all_history_search.h), which posts WM_HISTORY_FOUND to the window; the
// rows live here, the control only knows their number.
#include "search/all_history_search.h"
#include "ui/list_view.h"

#include <functional>
#include <string>
#include <vector>

// Posted by the search's thread to the window that started it: matches have
// come (the window takes them with TakeFound).
constexpr UINT WM_HISTORY_FOUND = WM_USER + 127;

class CHistoryResults : public CListViewCtrl {
public:
    // The contact's name shown for a contact key; empty when no row has the key.
    using NameOfKey = std::function<std::string(const std::string& key)>;

    bool CreateResults(const RECT& rect, HWND parent, int id);
    // No rows, and a new search for the text (none when it is empty).
    void Search(const std::string& text, NameOfKey nameOfKey);
    // The matches that have come since the last call become rows.
    void TakeFound();
    // The match of the selected row (the first when none is selected), or nullptr.
    const HistoryMatch* ChosenMatch() const;
    void StopSearch() { m_search.Stop(); }

protected:
    std::string VirtualItemText(int row, int column) const override;

private:
    struct Row {
        HistoryMatch match;
        std::string name;  // the contact's, or its key
        std::string time;
    };
    AllHistorySearch m_search;
    std::vector<Row> m_rows;
    NameOfKey m_nameOfKey;
    bool m_ended = true;
    bool m_cut = false;
};
