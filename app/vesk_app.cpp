#include "app/vesk_app.h"

#include <windows.h>
#include <commctrl.h>

#include "app/dialog_keys.h"
#include "app/single_copy.h"
#include "app/start_warm_up.h"
#include "app/vesk_dlg.h"
#include "directory/contact_directory.h"
#include "files/message_box.h"
#include "files/program_folder.h"
#include "service/endpoints.h"
#include "ui/dpi.h"
#include "ui/main_window.h"
#include "ui/rich_edit.h"

namespace {
CVeskApp theApp;

// What must hold before the program writes a file or talks to the service:
// no other copy runs from this folder (that copy comes forward instead, and
// this one writes nothing), the settings can be used, the folder takes the
// program's files. False when this start ends here.
bool MayStart() {
    if (!HoldProgramFolder(ProgramFolder())) {
        BringHolderForward(ProgramFolder());
        return false;
    }
    if (!EndpointsProblem().empty()) {
        ShowMessageBox(EndpointsProblem(), "青岚：设置有误", kMessageBoxIconError);
        return false;
    }
    const std::string folderProblem = ProgramFolderProblem({InProgramFolder("chat"), HeadsFolder()});
    if (!folderProblem.empty()) {
        ShowMessageBox(folderProblem, "青岚：文件夹不能写入", kMessageBoxIconError);
        return false;
    }
    return true;
}

}  // namespace

int CVeskApp::InitInstance() {
    if (!MayStart()) {
        return 0;
    }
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
