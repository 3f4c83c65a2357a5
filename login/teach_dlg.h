#pragma once
// The help window: how to open the phone app's QR scanner. Everything it
// shows comes from its template.
#include "ui/dialog.h"

class CTeachDlg : public CDialogBase {
public:
    CTeachDlg();
};
