#pragma once
// A C++ object that owns one window: it subclasses the window and routes its
// messages through a table of handlers, with the window's original procedure
// as the default processing.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/window_text.h"

class CWindow {
public:
    CWindow() = default;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    virtual ~CWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object that owns hwnd, or nullptr.
    static CWindow* FromHandle(HWND hwnd);

    // Takes over a window created elsewhere (a template's control).
    bool SubclassWindow(HWND hwnd);
    bool SubclassDlgItem(int id, HWND parent) { return SubclassWindow(::GetDlgItem(parent, id)); }
    // Creates a child control of a registered class and takes it over.
    bool CreateControl(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, int id,
                       DWORD exStyle = 0);
    void DestroyWindow();
    // Gives the window up without destroying it: its messages go to its own
    // procedure again, and the object owns no window until it creates or
    // takes over another. The caller destroys the window.
    HWND ReleaseWindow();

    // The program's text (GB18030); the window holds it as UTF-16.
    std::string GetWindowText() const { return WindowText(m_hWnd); }
    void SetWindowText(const std::string& text) { SetWindowTextOf(m_hWnd, text); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void ShowWindow(int how) { ::ShowWindow(m_hWnd, how); }
    void ModifyStyle(DWORD remove, DWORD add);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }

protected:
    // One row of a window's dispatch table.
    struct MessageEntry {
        UINT message;
        UINT id;    // control id, for WM_COMMAND and WM_NOTIFY
        UINT code;  // notification code, for WM_COMMAND and WM_NOTIFY
        std::function<LRESULT(CWindow&, WPARAM, LPARAM)> call;
    };
    using MessageMap = std::vector<MessageEntry>;

    // A class lists its handlers here; the default table is empty.
    virtual const MessageMap& GetMessageMap() const;

    template <class T>
    static MessageEntry MapMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
        return {message, 0, 0, [handler](CWindow& w, WPARAM wp, LPARAM lp) {
                    return (static_cast<T&>(w).*handler)(wp, lp);
                }};
    }
    template <class T>
    static MessageEntry MapCommand(UINT id, UINT code, void (T::*handler)()) {
        return {WM_COMMAND, id, code, [handler](CWindow& w, WPARAM, LPARAM) {
                    (static_cast<T&>(w).*handler)();
                    return LRESULT(0);
                }};
    }
    template <class T>
    static MessageEntry MapNotify(UINT id, UINT code, LRESULT (T::*handler)(NMHDR*)) {
        return {WM_NOTIFY, id, code, [handler](CWindow& w, WPARAM, LPARAM lp) {
                    return (static_cast<T&>(w).*handler)(reinterpret_cast<NMHDR*>(lp));
                }};
    }

    // The window's original processing of the message being handled.
    LRESULT Default();
    // Messages that no table entry took: the default processing.
    virtual LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // An owner-draw request or a notification (WM_NOTIFY) that the parent
    // passed back to this control. Returns true when handled.
    virtual bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called once the window is gone; a window object created with new may
    // delete itself here.
    virtual void PostNcDestroy() {}

    // Used by the dialog base, which takes its window over at WM_INITDIALOG.
    void Attach(HWND hwnd);

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool FindHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void Detach();

    WNDPROC m_previousProc = nullptr;
    int m_dispatchDepth = 0;     // messages of this window being handled now
    bool m_windowGone = false;   // WM_NCDESTROY seen; PostNcDestroy is due
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } m_current{};
};
