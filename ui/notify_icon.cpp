/*
 * Builds a fresh record for each request and sends it to the shell through one function pointer. A
 * successful Add opens the way for the changes: it remembers the window, which SetIcon, SetTip and
 * ShowBalloon then use to name the same icon. Remove closes it again, so that a later Add starts
 * anew.
 */
#include "ui/notify_icon.h"

#include "ui/window_text.h"

#include <iterator>

namespace {

ShellNotifyFunction g_shellNotify = &Shell_NotifyIconW;

}  // namespace

ShellNotifyFunction ReplaceShellNotify(ShellNotifyFunction function) {
    const ShellNotifyFunction before = g_shellNotify;
    g_shellNotify = function;
    return before;
}

// Window and id together identify the icon, so each request must carry the same pair; the zeroed
// rest has no effect until uFlags names it.
NOTIFYICONDATAW CNotifyIcon::Record(HWND window) const {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof(record);  // the whole record of the platform built for
    record.hWnd = window;
    record.uID = m_id;
    return record;
}

bool CNotifyIcon::Tell(DWORD message, NOTIFYICONDATAW& record) { return g_shellNotify(message, &record) != FALSE; }

bool CNotifyIcon::Add(HWND window, HICON icon, const std::string& tip) {
    if (m_added) {
        return true;
    }
    NOTIFYICONDATAW record = Record(window);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = m_callbackMessage;
    record.hIcon = icon;
    CopyToWideField(record.szTip, std::size(record.szTip), tip);
    // Only success sets the flag, so after a refusal the window is not stored and the changes stay
    // without effect.
    m_added = Tell(NIM_ADD, record);
    if (m_added) {
        m_window = window;
    }
    return m_added;
}

void CNotifyIcon::SetIcon(HICON icon) {
    if (!m_added) {
        return;
    }
    NOTIFYICONDATAW record = Record(m_window);
    // Just the icon is flagged, so the tip and callback message stay as they were.
    record.uFlags = NIF_ICON;
    record.hIcon = icon;
    Tell(NIM_MODIFY, record);
}

void CNotifyIcon::SetTip(const std::string& tip) {
    if (!m_added) {
        return;
    }
    NOTIFYICONDATAW record = Record(m_window);
    record.uFlags = NIF_TIP;
    CopyToWideField(record.szTip, std::size(record.szTip), tip);
    Tell(NIM_MODIFY, record);
}

void CNotifyIcon::ShowBalloon(const std::string& title, const std::string& text, HICON picture) {
    if (!m_added) {
        return;
    }
    NOTIFYICONDATAW record = Record(m_window);
    record.uFlags = NIF_INFO;
    CopyToWideField(record.szInfoTitle, std::size(record.szInfoTitle), title);
    CopyToWideField(record.szInfo, std::size(record.szInfo), text);
    // NIIF_USER makes the shell take the picture from hBalloonIcon.
    record.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    record.hBalloonIcon = picture;
    Tell(NIM_MODIFY, record);
}

void CNotifyIcon::Remove(HWND window) {
    NOTIFYICONDATAW record = Record(window);
    Tell(NIM_DELETE, record);  // fails harmlessly when it was never added
    // Cleared whatever the shell answered.
    m_added = false;
}
