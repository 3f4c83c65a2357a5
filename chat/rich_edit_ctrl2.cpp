/*
 * Runs the message view's context menu, tells the parent when the view stands at its top, and
 * swaps the view's window for an empty one. The swap goes in two steps: StartAnew hides the old
 * window and posts its handle to the new one, whose OnRetired destroys it later. The object stays
 * the same throughout while m_hWnd changes, so a handle read before a swap must not be used as the
 * view's afterwards.
 */
#include "chat/rich_edit_ctrl2.h"

#include "history/chat_history.h"

HMENU CRichEditCtrl2::CreateContextMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuText(menu, MF_STRING, kCopy, "复制(&C)");
    AppendMenuText(menu, MF_STRING, kSelectAll, "全选(&A)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuText(menu, MF_STRING, kClear, "清空(&E)");
    return menu;
}

// A menu closed without a choice gives 0, which matches no case.
void CRichEditCtrl2::RunMenuCommand(UINT command) {
    switch (command) {
        case kCopy:
            SendMessage(WM_COPY);
            break;
        case kSelectAll:
            SetSel(0, -1);
            break;
        case kClear:
            // A whole history goes: asked first, in a box owned by the chat window.
            if (MessageBoxText(GetParent(m_hWnd), "清空与 " + m_displayName + " 的聊天记录？", "清空",
                               MB_YESNO | MB_ICONQUESTION) != IDYES) {
                break;
            }
            // Emptying the text in place is only the fallback, as it can be slow. The parent is
            // told last, when both the view and the file have been dealt with.
            if (!StartAnew()) {
                SetWindowText("");
            }
            DeleteChatHistory(m_contactKey);
            ::SendMessageW(GetParent(m_hWnd), WM_CHAT_VIEW_CLEARED, 0, 0);
            break;
    }
}

bool CRichEditCtrl2::StartAnew() {
    HWND old = m_hWnd;
    HWND parent = GetParent(old);
    RECT rect;
    GetWindowRect(old, &rect);
    // A child window is created in its parent's client coordinates, while GetWindowRect gives
    // screen ones.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    const DWORD style = DWORD(GetWindowLongPtrW(old, GWL_STYLE));
    const int id = GetDlgCtrlID(old);
    const bool hadFocus = GetFocus() == old;
    // The object has to let go of the old window before it can take a new one; the old window
    // itself lives on, and is taken back if Create fails.
    ReleaseWindow();
    if (!Create(style | WS_VISIBLE, rect, parent, id)) {
        SubclassWindow(old);
        return false;
    }
    // Below the old one in the tab order and the z-order, where it was.
    SetWindowPos(m_hWnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(WM_SETFONT, WPARAM(m_font), FALSE);
    // Two children with one id would leave GetDlgItem on the parent free to find the old window,
    // so that one gives its id up.
    SetWindowLongPtrW(old, GWLP_ID, 0);
    ::ShowWindow(old, SW_HIDE);
    if (hadFocus) {
        ::SetFocus(m_hWnd);
    }
    ::PostMessageW(m_hWnd, WM_CHAT_VIEW_RETIRED, 0, reinterpret_cast<LPARAM>(old));
    return true;
}

LRESULT CRichEditCtrl2::OnSetFont(WPARAM wParam, LPARAM) {
    m_font = reinterpret_cast<HFONT>(wParam);
    return Default();
}

LRESULT CRichEditCtrl2::OnRetired(WPARAM, LPARAM lParam) {
    HWND old = reinterpret_cast<HWND>(lParam);
    // The handle has waited in the queue and may be stale by now: it is destroyed only if it still
    // names a sibling of this view that no window object holds.
    if (old != m_hWnd && IsWindow(old) && GetParent(old) == GetParent(m_hWnd) && FromHandle(old) == nullptr) {
        ::DestroyWindow(old);
    }
    return 0;
}

const CWindow::MessageMap& CRichEditCtrl2::GetMessageMap() const {
    static const MessageMap map = {
        MapMessage(WM_RBUTTONUP, &CRichEditCtrl2::OnRButtonUp),
        MapMessage(WM_VSCROLL, &CRichEditCtrl2::OnVScroll),
        MapMessage(WM_MOUSEWHEEL, &CRichEditCtrl2::OnWheelOrKey),
        MapMessage(WM_KEYDOWN, &CRichEditCtrl2::OnWheelOrKey),
        MapMessage(WM_CHAT_VIEW_RETIRED, &CRichEditCtrl2::OnRetired),
        MapMessage(WM_SETFONT, &CRichEditCtrl2::OnSetFont),
    };
    return map;
}

// The control scrolls first. A thumb still being dragged tells nothing
// until it is let go: the text must not move under the mouse.
LRESULT CRichEditCtrl2::OnVScroll(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    // Letting the thumb go brings further scroll codes, and those do reach the check.
    if (LOWORD(wParam) != SB_THUMBTRACK) {
        TellParentIfAtTop();
    }
    return result;
}

LRESULT CRichEditCtrl2::OnWheelOrKey(WPARAM, LPARAM) {
    const LRESULT result = Default();
    TellParentIfAtTop();
    return result;
}

void CRichEditCtrl2::TellParentIfAtTop() {
    POINT scroll{};
    SendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    // A text too short to scroll is also at 0, so there each wheel turn or key tells the parent.
    if (scroll.y == 0) {
        ::SendMessageW(GetParent(m_hWnd), WM_CHAT_VIEW_AT_TOP, 0, 0);
    }
}

// Not passed on to the control: the menu is all a right click does here.
LRESULT CRichEditCtrl2::OnRButtonUp(WPARAM, LPARAM) {
    POINT at;
    // The menu wants screen coordinates; those in the message are relative to the view.
    GetCursorPos(&at);
    HMENU menu = CreateContextMenu();
    // TPM_RETURNCMD hands the choice back here, and no WM_COMMAND is sent for it.
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr));
    RunMenuCommand(chosen);
    DestroyMenu(menu);
    return 0;
}
