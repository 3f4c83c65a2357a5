#include "login/showcode_dlg.h"

#include "app/window_messages.h"
#include "login/login_threads.h"
#include "login/teach_dlg.h"
#include "files/program_folder.h"
#include "service/web_session.h"
#include "res/resource.h"
#include "ui/main_window.h"
#include "ui/worker_thread.h"

CShowcodeDlg::CShowcodeDlg() : CDialogBase(IDD_LOGIN) {}

const CWindow::MessageMap& CShowcodeDlg::GetMessageMap() const {
    static const MessageMap map = {
        MapMessage(WM_CLOSE, &CShowcodeDlg::OnClose),
        MapMessage(WM_CTLCOLORSTATIC, &CShowcodeDlg::OnCtlColor),
        MapCommand(IDC_HOW_TO_SCAN, STN_CLICKED, &CShowcodeDlg::OnClickHowToScan),
        MapMessage(WM_SETCURSOR, &CShowcodeDlg::OnSetCursor),
        MapCommand(IDC_ABOUT, STN_CLICKED, &CShowcodeDlg::OnClickAbout),
        MapCommand(IDC_QR_PICTURE, STN_CLICKED, &CShowcodeDlg::OnClickQrPicture),
        MapMessage(WM_LOGIN_QR_READY, &CShowcodeDlg::OnQrReady),
    };
    return map;
}

BOOL CShowcodeDlg::OnInitDialog() {
    m_picture.SubclassDlgItem(IDC_QR_PICTURE, m_hWnd);
    // The window shows at once; the polling thread fetches the code first
    // (while the other windows are still being created) and tells us when it
    // is there, so that no slow answer holds a window.
    m_pSession->uuid.clear();
    StartLoginThreads();
    return TRUE;
}

void CShowcodeDlg::StartLoginThreads() {
    CWebSession* session = m_pSession;
    CWorkerGroup* workers = m_pWorkers;
    workers->Start([session, workers](const StopSignal& stop) { LoginPollThread(*session, *workers, stop); });
}

void CShowcodeDlg::BeginLoginAgain() {
    m_picture.UnLoad();  // the old code is void; the new one shows when it has come
    SetLoginStatus(m_hWnd, kLoginStatusWaitingForScan);
    ShowWindow(SW_SHOW);
    SetForegroundWindow(m_hWnd);
    StartLoginThreads();
}

void CShowcodeDlg::ShowQrCode() {
    // A file without an image leaves the picture empty; the login goes on.
    m_picture.Load(InProgramFolder("vesk.jpg"));
    m_picture.Draw();
}

// The status line has said what the first fetch went through; a refreshed
// code says so.
LRESULT CShowcodeDlg::OnQrReady(WPARAM wParam, LPARAM) {
    ShowQrCode();
    if (wParam == kQrCodeRefreshed) {
        SetLoginStatus(m_hWnd, kLoginStatusQrRefreshed);
    }
    return 0;
}

// Closing the login window ends the program.
LRESULT CShowcodeDlg::OnClose(WPARAM, LPARAM) {
    ::SendMessageA(GetAppMainWindowHandle(), WM_CLOSE, 0, 0);
    return Default();
}

LRESULT CShowcodeDlg::OnCtlColor(WPARAM wParam, LPARAM lParam) {
    const LRESULT brush = Default();
    HDC dc = reinterpret_cast<HDC>(wParam);
    switch (GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) {
        case IDC_LOGIN_STATUS:
            SetTextColor(dc, RGB(255, 0, 0));
            break;
        case IDC_HOW_TO_SCAN:
        case IDC_ABOUT:
            SetTextColor(dc, RGB(0, 0, 255));
            break;
    }
    return brush;
}

void CShowcodeDlg::OnClickHowToScan() {
    CTeachDlg help;
    help.DoModal(m_hWnd);
}

LRESULT CShowcodeDlg::OnSetCursor(WPARAM wParam, LPARAM) {
    HWND under = reinterpret_cast<HWND>(wParam);
    if (under == GetDlgItem(IDC_HOW_TO_SCAN) || under == GetDlgItem(IDC_ABOUT)) {
        SetCursor(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_POINTING_HAND)));
        return TRUE;
    }
    return Default();
}

void CShowcodeDlg::OnClickAbout() {
    MessageBoxText(m_hWnd, "青岚 —— 微信网页版的 Windows 小客户端\n作者：Vesk 开发组", "关于", MB_ICONINFORMATION | MB_OK);
}

// Pressing the mouse on the code moves the window as its caption would.
void CShowcodeDlg::OnClickQrPicture() { PostMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0); }
