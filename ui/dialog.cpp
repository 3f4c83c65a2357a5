/*
 * Ties a dialog window to its C++ object. DoModal and Create pass the object as the creation
 * parameter, DialogProc attaches it on WM_INITDIALOG, and the OK and Cancel commands that reach
 * DefaultMessage end in EndDialog, which closes or hides by m_modal.
 */
#include "ui/dialog.h"

INT_PTR CDialogBase::DoModal(HWND parent) {
    // Must be set before the call below, which returns only when the dialog has ended.
    m_modal = true;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent,
                           &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
}

bool CDialogBase::Create(HWND parent) {
    m_modal = false;
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent,
                              &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialogBase::EndDialog(INT_PTR result) {
    if (m_modal) {
        ::EndDialog(m_hWnd, result);
    } else {
        ShowWindow(SW_HIDE);
    }
}

void CDialogBase::OnOK() { EndDialog(IDOK); }
void CDialogBase::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialogBase::DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {  // also Enter, Esc, the close box
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
    }
    return CWindow::DefaultMessage(message, wParam, lParam);
}

// Only WM_INITDIALOG is handled here: from then on the window is subclassed
// and every message passes the dispatch table first.
INT_PTR CALLBACK CDialogBase::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    // Some messages arrive earlier, and their lParam is not the object.
    if (message != WM_INITDIALOG) {
        return FALSE;
    }
    CDialogBase* self = reinterpret_cast<CDialogBase*>(lParam);
    // Attached first, so that OnInitDialog already runs on a connected window.
    self->Attach(hwnd);
    return self->OnInitDialog();
}
