#pragma once
// A window's icon in the notification area: its picture, its tip and the
// notice balloons it shows. Texts are the program's own (GB18030);
// the shell gets them as UTF-16, cut to its fields without splitting a
// character. Every call to the shell goes through one replaceable function,
// so that tests see what the shell is told.
#include <windows.h>
#include <shellapi.h>

#include <string>

using ShellNotifyFunction = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAW data);
// Puts `function` in the place of Shell_NotifyIconW for the whole process;
// returns the one it replaces.
ShellNotifyFunction ReplaceShellNotify(ShellNotifyFunction function);

class CNotifyIcon {
public:
    CNotifyIcon(UINT id, UINT callbackMessage) : m_id(id), m_callbackMessage(callbackMessage) {}
    CNotifyIcon(const CNotifyIcon&) = delete;
    CNotifyIcon& operator=(const CNotifyIcon&) = delete;

    // Adds the icon of `window` unless it is there already; false when the
    // shell refused it (a later Add tries again).
    bool Add(HWND window, HICON icon, const std::string& tip);
    bool IsAdded() const { return m_added; }
    // The shell has started anew and holds none of the icons it had: the
    // next Add adds it again.
    void ShellRestarted() { m_added = false; }
    // Changes of an icon that is there; nothing happens before the Add.
    void SetIcon(HICON icon);
    void SetTip(const std::string& tip);
    // A balloon from the icon, with `picture` as its large icon.
    void ShowBalloon(const std::string& title, const std::string& text, HICON picture);
    // Takes the icon away; harmless when it was never added.
    void Remove(HWND window);

private:
    NOTIFYICONDATAW Record(HWND window) const;
    bool Tell(DWORD message, NOTIFYICONDATAW& record);

    UINT m_id;
    UINT m_callbackMessage;
    HWND m_window = nullptr;
    bool m_added = false;
};
