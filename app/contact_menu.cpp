// A row's menu in the contact list (the right button): the contact can be
// made quiet, its messages counted but told by no balloon, blink or flash.
#include "app/vesk_dlg.h"

namespace {

const UINT kQuietCommand = 1;

}  // namespace

LRESULT CVeskDlg::OnRclickContactList(NMHDR* header) {
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    const std::string key = row >= 0 ? ContactKeyOfRow(row) : std::string();
    if (key.empty()) {
        return 0;  // below the last row
    }
    POINT at;
    GetCursorPos(&at);
    HMENU menu = CreatePopupMenu();
    AppendMenuText(menu, MF_STRING | (m_choices.IsQuiet(key) ? MF_CHECKED : MF_UNCHECKED), kQuietCommand, "消息免打扰");
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    if (chosen == kQuietCommand) {
        if (!m_choices.quiet.erase(key)) {
            m_choices.quiet.insert(key);
        }
        SaveUserChoices(m_choices);  // a choice that cannot be kept still holds for this run
    }
    return 0;
}
