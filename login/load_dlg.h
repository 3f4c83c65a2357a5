#pragma once
// The loading window: a borderless child over the main window's top band that
// plays the loading animation while the contact list is filled.
#include "ui/dialog.h"
#include "ui/picture_ctrl.h"

class CLoadDlg : public CDialogBase {
public:
    CLoadDlg();

    CPictureCtrl m_picture;  // control 1006

protected:
    BOOL OnInitDialog() override;
};
