#include "app/vesk_app.h"

#include <windows.h>
#include <commctrl.h>

#include "app/dialog_keys.h"
#include "app/start_warm_up.h"
#include "app/vesk_dlg.h"
#include "ui/dpi.h"
#include "ui/main_window.h"
#include "ui/rich_edit.h"

namespace {
CVeskApp theApp;
}

int CVeskApp::InitInstance() {
    StartWarmUp();
    INITCOMMONCONTROLSEX controls{sizeof(controls), 0xFF};  // list views through animations
    InitCommonControlsEx(&controls);
    SystemDpi();  // taken once, at start
    CRichEditCtrl::InitRichEdit();  // the chat windows' message views
    InstallModelessDialogKeys();

    CVeskDlg dialog;
    SetAppMainWindow(&dialog);
    dialog.DoModal();
    // Worker threads see no main window from here on. Once every worker has
    // ended (or its second is up: one may still hold the session or the
    // list) the process ends at once; every file the program writes is closed
    // by now, and the system frees the rest faster than the destructors would.
    // It ends without the libraries' detach: a request left blocked in
    // WinInet may have its thread killed while it holds a lock that a
    // library's detach then waits for, and under Wine ExitProcess then never
    // returns (3 times in 80 with eight threads making requests).
    SetAppMainWindow(nullptr);
    dialog.StopWorkers();
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return theApp.InitInstance(); }
