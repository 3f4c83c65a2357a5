/*
 * Builds the dialog from template IDD_HELP and adds no message handlers.
 */
#include "login/teach_dlg.h"

#include "res/resource.h"

CTeachDlg::CTeachDlg() : CDialogBase(IDD_HELP) {}
