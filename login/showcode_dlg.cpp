#include "login/showcode_dlg.h"

#include "app/window_messages.h"
#include "directory/contact_directory.h"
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
        MapCommand(IDC_LOGIN_AGAIN, STN_CLICKED, &CShowcodeDlg::OnClickLoginAgain),
        MapMessage(WM_LOGIN_QR_READY, &CShowcodeDlg::OnQrReady),
        MapMessage(WM_LOGIN_PHONE_ASKED, &CShowcodeDlg::OnPhoneAsked),
        MapMessage(WM_LOGIN_REFUSED, &CShowcodeDlg::OnRefused),
    };
    return map;
}

BOOL CShowcodeDlg::OnInitDialog() {
    m_picture.SubclassDlgItem(IDC_QR_PICTURE, m_hWnd);
    // The window shows at once; the login thread asks the phone or fetches
    // the code first (while the other windows are still being created) and
    // tells us what to show, so that no slow answer holds a window.
    m_pSession->uuid.clear();
    StartLogin(LoginStart::PhoneFirst);
    return TRUE;
}

void CShowcodeDlg::StartLogin(LoginStart start) {
    if (m_login) {
        // Its uuid is void once it has ended: the new login writes its own.
        m_login->Stop();
        m_login->WaitEnded(2000);
        m_login.reset();
    }
    m_pSession->uuid.clear();
    ShowLoginAgainLink(nullptr);
    CWebSession* session = m_pSession;
    m_login = m_pWorkers->Start([session, start](const StopSignal& stop) { LoginThread(*session, start, stop); });
}

void CShowcodeDlg::BeginLoginAgain(LoginStart start) {
    m_picture.UnLoad();  // the old code is void; the new one shows when it has come
    SetLoginStatus(m_hWnd, kLoginStatusWaitingForScan);
    ShowWindow(SW_SHOW);
    SetForegroundWindow(m_hWnd);
    StartLogin(start);
}

// "切换帐号" while the phone is asked, "重新登录" after a refusal: a code at once.
void CShowcodeDlg::OnClickLoginAgain() {
    m_picture.UnLoad();
    SetLoginStatus(m_hWnd, kLoginStatusWaitingForScan);
    StartLogin(LoginStart::QrCode);
}

void CShowcodeDlg::ShowLoginAgainLink(const char* text) {
    HWND link = GetDlgItem(IDC_LOGIN_AGAIN);
    if (text != nullptr) {
        SetDlgItemTextOf(m_hWnd, IDC_LOGIN_AGAIN, text);
    }
    ::ShowWindow(link, text != nullptr ? SW_SHOW : SW_HIDE);
}

// The own head image of the last session stands where the code would; an
// account without one shows an empty picture.
LRESULT CShowcodeDlg::OnPhoneAsked(WPARAM, LPARAM) {
    m_picture.UnLoad();
    m_picture.Load(HeadsFolder() + "\\mine.jpg");
    m_picture.Draw();
    PlacePicture(true);
    SetLoginStatus(m_hWnd, kLoginStatusAskPhone);
    ShowLoginAgainLink("切换帐号");
    return 0;
}

// The login has ended: the service's reason as it words it, and a new code
// only when the user asks.
LRESULT CShowcodeDlg::OnRefused(WPARAM, LPARAM lParam) {
    const char* reason = reinterpret_cast<const char*>(lParam);
    SetLoginStatus(m_hWnd, reason != nullptr && *reason != '\0' ? reason : "服务器拒绝了本次登录。");
    ShowLoginAgainLink("重新登录");
    return 0;
}

void CShowcodeDlg::ShowQrCode() {
    // A file without an image leaves the picture empty; the login goes on.
    m_picture.Load(InProgramFolder("vesk.jpg"));
    m_picture.Draw();
    PlacePicture(false);
}

// The code fills the picture's place from its top-left corner, as the
// template puts it; the smaller head image stands in the middle of it.
void CShowcodeDlg::PlacePicture(bool centred) {
    RECT place{0, 0, 200, 172};  // the picture's place in the template, in dialog units
    MapDialogRect(m_hWnd, &place);
    RECT own;
    HWND picture = GetDlgItem(IDC_QR_PICTURE);
    GetWindowRect(picture, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    const int x = centred ? place.left + (place.right - place.left - width) / 2 : place.left;
    const int y = centred ? place.top + (place.bottom - place.top - height) / 2 : place.top;
    SetWindowPos(picture, nullptr, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The status line has said what the first fetch went through; a refreshed
// code says so.
LRESULT CShowcodeDlg::OnQrReady(WPARAM wParam, LPARAM) {
    ShowQrCode();
    ShowLoginAgainLink(nullptr);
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
        case IDC_LOGIN_AGAIN:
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
    if (under == GetDlgItem(IDC_HOW_TO_SCAN) || under == GetDlgItem(IDC_ABOUT) || under == GetDlgItem(IDC_LOGIN_AGAIN)) {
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
