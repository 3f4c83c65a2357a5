#include "login/load_dlg.h"

#include "res/resource.h"

CLoadDlg::CLoadDlg() : CDialogBase(IDD_LOADING) {}

BOOL CLoadDlg::OnInitDialog() {
    m_picture.SubclassDlgItem(IDC_LOADING_PICTURE, m_hWnd);
    // The animation is 260 x 100 pixels, the size the main window gives this
    // window; the control grows to it from the window's top-left corner.
    m_picture.Load(MAKEINTRESOURCEA(IDR_LOADING_GIF), "GIF");
    m_picture.Draw();
    return TRUE;
}
