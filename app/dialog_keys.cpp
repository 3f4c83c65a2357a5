#include "app/dialog_keys.h"

#include <windows.h>

#include "chat/chat_dlg.h"
#include "login/showcode_dlg.h"
#include "ui/shortcut_keys.h"

namespace {

HHOOK g_hook = nullptr;

bool IsModelessDialog(HWND window) {
    CWindow* object = CWindow::FromHandle(window);
    return dynamic_cast<CChatDlg*>(object) != nullptr || dynamic_cast<CShowcodeDlg*>(object) != nullptr;
}

// A menu's loop (or a window being moved or sized) fetches its keys through
// the same hook: they are that loop's, never a dialog's (Esc would close the
// chat window, C press 关闭(&C)).
bool InModalLoop() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) &&
           (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE | GUI_INMOVESIZE)) != 0;
}

LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && message->message >= WM_KEYFIRST &&
        message->message <= WM_KEYLAST) {
        HWND top = GetAncestor(message->hwnd, GA_ROOT);
        auto* keys = top != nullptr ? dynamic_cast<CShortcutKeys*>(CWindow::FromHandle(top)) : nullptr;
        if (top != nullptr && !InModalLoop() &&
            ((keys != nullptr && keys->TakeShortcut(*message)) ||
             (IsModelessDialog(top) && IsDialogMessageW(top, message)))) {
            message->message = WM_NULL;  // handled: the loop that fetched it does nothing more
        }
    }
    return CallNextHookEx(g_hook, code, removal, lParam);
}

}  // namespace

void InstallModelessDialogKeys() {
    if (g_hook == nullptr) {
        g_hook = SetWindowsHookExW(WH_GETMESSAGE, &OnGetMessage, nullptr, GetCurrentThreadId());
    }
}
