#pragma once
// A Unicode dialog from a numeric template of the program's resources, modal
// (DoModal) or modeless (Create). Enter and Esc arrive as IDOK and IDCANCEL;
// unless the table handles them, OnOK and OnCancel end a modal dialog and
// hide a modeless one.
#include "ui/window.h"

class CDialogBase : public CWindow {
public:
    explicit CDialogBase(int templateId) : m_templateId(templateId) {}

    // Runs the dialog modally; returns the code given to EndDialog, or -1.
    INT_PTR DoModal(HWND parent = nullptr);
    // Creates the dialog as a modeless window; it shows itself only if its
    // template says so.
    bool Create(HWND parent);
    void EndDialog(INT_PTR result);

protected:
    // Runs when the controls exist; TRUE lets the dialog manager set the focus.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK();
    virtual void OnCancel();

    LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int m_templateId;
    bool m_modal = false;
};
