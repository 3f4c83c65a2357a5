#include "ui/window.h"

namespace {
const wchar_t kObjectProperty[] = L"VeskWindowObject";
}

CWindow::~CWindow() {
    if (m_hWnd) {
        // The object goes first: the window keeps living without it.
        Detach();
    }
}

CWindow* CWindow::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CWindow*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

void CWindow::Attach(HWND hwnd) {
    m_hWnd = hwnd;
    SetPropW(hwnd, kObjectProperty, this);
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::SubclassProc)));
}

void CWindow::Detach() {
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    RemovePropW(m_hWnd, kObjectProperty);
    m_hWnd = nullptr;
    m_previousProc = nullptr;
}

bool CWindow::SubclassWindow(HWND hwnd) {
    if (!hwnd || m_hWnd || FromHandle(hwnd)) {
        return false;
    }
    Attach(hwnd);
    return true;
}

bool CWindow::CreateControl(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, int id,
                            DWORD exStyle) {
    HWND hwnd = CreateWindowExW(exStyle, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                                GetModuleHandleW(nullptr), nullptr);
    return hwnd && SubclassWindow(hwnd);
}

void CWindow::DestroyWindow() {
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

HWND CWindow::ReleaseWindow() {
    HWND hwnd = m_hWnd;
    if (hwnd) {
        Detach();
    }
    return hwnd;
}

void CWindow::ModifyStyle(DWORD remove, DWORD add) {
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~LONG_PTR(remove)) | LONG_PTR(add));
}

const CWindow::MessageMap& CWindow::GetMessageMap() const {
    static const MessageMap empty;
    return empty;
}

LRESULT CWindow::Default() {
    if (!m_previousProc) {
        return 0;  // the window is gone already
    }
    return CallWindowProcW(m_previousProc, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWindow::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
        // Owner-draw requests go back to the object of the control that asked.
        UINT controlId = message == WM_DRAWITEM ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID
                                                : reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID;
        UINT controlType = message == WM_DRAWITEM ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType
                                                  : reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlType;
        if (controlType != ODT_MENU) {
            CWindow* control = FromHandle(::GetDlgItem(m_hWnd, controlId));
            if (control && control->OnReflectedMessage(message, wParam, lParam)) {
                return TRUE;
            }
        }
    }
    if (message == WM_NOTIFY) {
        // So do a control's questions to its parent, e.g. a virtual list's for its texts.
        CWindow* control = FromHandle(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom);
        if (control && control != this && control->OnReflectedMessage(message, wParam, lParam)) {
            return 0;
        }
    }
    return Default();
}

bool CWindow::OnReflectedMessage(UINT, WPARAM, LPARAM) { return false; }

bool CWindow::FindHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    for (const MessageEntry& entry : GetMessageMap()) {
        if (entry.message != message) {
            continue;
        }
        if (message == WM_COMMAND && (entry.id != LOWORD(wParam) || entry.code != HIWORD(wParam))) {
            continue;
        }
        if (message == WM_NOTIFY) {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (entry.id != header->idFrom || entry.code != header->code) {
                continue;
            }
        }
        *result = entry.call(*this, wParam, lParam);
        return true;
    }
    return false;
}

LRESULT CWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMessage outer = m_current;  // handlers may send messages to their own window
    m_current = {message, wParam, lParam};
    ++m_dispatchDepth;
    LRESULT result = 0;
    if (message == WM_NCDESTROY) {
        result = Default();
        Detach();
        m_windowGone = true;
    } else if (!FindHandler(message, wParam, lParam, &result)) {
        result = DefaultMessage(message, wParam, lParam);
    }
    m_current = outer;
    // A handler that destroys its own window still runs to its end before
    // the object may delete itself.
    if (--m_dispatchDepth == 0 && m_windowGone) {
        m_windowGone = false;
        PostNcDestroy();  // may delete this: nothing touches the object after it
    }
    return result;
}

LRESULT CALLBACK CWindow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWindow* self = FromHandle(hwnd);
    return self ? self->Dispatch(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}
