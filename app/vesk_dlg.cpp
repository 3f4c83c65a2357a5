#include "app/vesk_dlg.h"

#include <algorithm>
#include <chrono>

#include "app/contact_updates.h"
#include "app/main_window_layout.h"
#include "app/single_copy.h"
#include "app/window_messages.h"
#include "chat/chat_send.h"
#include "login/showcode_dlg.h"
#include "platform/file_system.h"
#include "files/program_folder.h"
#include "res/resource.h"
#include "ui/dpi.h"

namespace {

const COLORREF kNicknameColour = RGB(255, 0, 128);
const COLORREF kSignatureColour = RGB(0, 128, 0);
// The end waits at least this long for a head image being written.
constexpr DWORD kLongestImageWriteMs = 200;

// Height and width at 96 DPI.
HFONT CreateBandFont(int height, int width, int weight, bool italic, const char* face) {
    return CreateFontW(ScalePx(height), ScalePx(width), 0, 0, weight, italic, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, Gb18030ToWide(face).c_str());
}

// 260 x 500 with the four corners cut off by 4-pixel diagonals (at 96 DPI).
void ApplyWindowShape(HWND window) {
    const int w = ScalePx(main_layout::kWidth), h = ScalePx(main_layout::kHeight);
    const int c = ScalePx(main_layout::kCorner);
    const POINT corners[] = {{c, 0}, {0, c}, {0, h - c}, {c, h}, {w - c, h}, {w, h - c}, {w, c}, {w - c, 0}};
    SetWindowRgn(window, CreatePolygonRgn(corners, 8, WINDING), TRUE);  // the window owns the region
}

}  // namespace

CVeskDlg::CVeskDlg() : CDialogBase(IDD_MAIN), m_session(CreateInternetSession()) {
    m_hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
}

CVeskDlg::~CVeskDlg() {
    StopWorkers();
    if (m_nicknameFont) {
        DeleteObject(m_nicknameFont);
    }
    if (m_signatureFont) {
        DeleteObject(m_signatureFont);
    }
}

bool CVeskDlg::StopWorkers() {
    // Every stop is raised first (each breaks off its worker's request, but
    // for a sync on its way, whose answer is still stored), then one wait for
    // them all, a second at most; the head images' writes under way are
    // waited for in any case (each is one small file), so that no temporary
    // file stays. The transport closes last: a sync still coming must not
    // be cut by it.
    const DWORD deadline = GetTickCount() + 1000;
    const auto left = [deadline](DWORD least) {
        const DWORD now = GetTickCount();
        return std::chrono::milliseconds(std::max<DWORD>(int(deadline - now) > 0 ? deadline - now : 0, least));
    };
    if (m_headImages) {
        m_headImages->RequestStop();
    }
    bool ended = m_workers.StopAll(1000);
    if (m_headImages) {
        ended = m_headImages->Wait(left(0)) && ended;
        m_headImages->WaitForWrites(left(kLongestImageWriteMs));
    }
    if (m_session.internetSession) {
        m_session.internetSession->Close();
    }
    return ended;
}

const CWindow::MessageMap& CVeskDlg::GetMessageMap() const {
    static const MessageMap map = {
        MapMessage(WM_PAINT, &CVeskDlg::OnPaint),
        MapMessage(WM_QUERYDRAGICON, &CVeskDlg::OnQueryDragIcon),
        MapMessage(WM_LOGGED_IN, &CVeskDlg::OnLoggedIn),
        MapMessage(WM_CONTACT_ROWS, &CVeskDlg::OnContactRows),
        MapMessage(WM_HEAD_IMAGES_LANDED, &CVeskDlg::OnHeadImagesLanded),
        MapMessage(WM_OWN_HEAD_DECODED, &CVeskDlg::OnOwnHeadDecoded),
        MapMessage(WM_CONTACTS_LOADED, &CVeskDlg::OnContactsLoaded),
        MapMessage(WM_CONTACTS_CHANGED, &CVeskDlg::OnContactsChanged),
        MapMessage(WM_CTLCOLORSTATIC, &CVeskDlg::OnCtlColor),
        MapNotify(IDC_CONTACT_LIST, NM_DBLCLK, &CVeskDlg::OnDblclkContactList),
        MapNotify(IDC_CONTACT_LIST, NM_RCLICK, &CVeskDlg::OnRclickContactList),
        MapCommand(IDC_HISTORY_SEARCH, EN_CHANGE, &CVeskDlg::OnHistorySearchChange),
        MapMessage(WM_HISTORY_FOUND, &CVeskDlg::OnHistoryFound),
        MapNotify(IDC_HISTORY_RESULTS, NM_DBLCLK, &CVeskDlg::OnDblclkHistoryResults),
        MapMessage(WM_CHAT_OPEN_INCOMING, &CVeskDlg::OnChatOpenIncoming),
        MapMessage(WM_CHAT_SENT, &CVeskDlg::OnChatSent),
        MapMessage(WM_SYSCOMMAND, &CVeskDlg::OnSysCommand),
        MapMessage(WM_TRAY_ICON, &CVeskDlg::OnTrayIcon),
        MapMessage(RegisterWindowMessageW(L"TaskbarCreated"), &CVeskDlg::OnTaskbarCreated),
        MapMessage(WM_CONTEXTMENU, &CVeskDlg::OnContextMenu),
        MapMessage(WM_DESTROY, &CVeskDlg::OnDestroy),
        MapMessage(WM_CLOSE, &CVeskDlg::OnClose),
        MapCommand(IDC_MINIMIZE, STN_CLICKED, &CVeskDlg::OnClickMinimize),
        MapMessage(WM_LBUTTONDOWN, &CVeskDlg::OnLButtonDown),
        MapCommand(IDC_CLOSE, STN_CLICKED, &CVeskDlg::OnClickClose),
        MapMessage(WM_SETCURSOR, &CVeskDlg::OnSetCursor),
        MapMessage(WM_SESSION_ENDED, &CVeskDlg::OnSessionEnded),
        MapMessage(WM_SIZE, &CVeskDlg::OnSize),
        MapMessage(AnotherCopyStartedMessage(), &CVeskDlg::OnAnotherCopyStarted),
    };
    return map;
}

BOOL CVeskDlg::OnInitDialog() {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // The login window fetches and shows its QR code while it is created. It
    // stays allocated, hidden while logged in, until the program ends.
    m_loginWindow = new CShowcodeDlg;
    m_loginWindow->m_pSession = &m_session;
    m_loginWindow->m_pWorkers = &m_workers;
    m_loginWindow->Create(GetDesktopWindow());
    m_loginWindow->ShowWindow(SW_SHOW);

    for (const main_layout::BandRect& r : main_layout::kBandControls) {
        MoveWindow(GetDlgItem(r.id), ScalePx(r.x), ScalePx(r.y), ScalePx(r.width), ScalePx(r.height), FALSE);
    }
    RECT listRect{};
    m_list.CreateContactList(listRect, m_hWnd, IDC_CONTACT_LIST);
    CreateHistorySearch();
    FitContactList();

    m_nickname.SubclassDlgItem(IDC_NICKNAME, m_hWnd);
    m_nicknameFont = CreateBandFont(25, 10, 800, false, "微软雅黑");
    SendDlgItemMessageW(m_hWnd, IDC_NICKNAME, WM_SETFONT, reinterpret_cast<WPARAM>(m_nicknameFont), TRUE);
    m_signatureFont = CreateBandFont(15, 7, 0, true, "宋体");
    SendDlgItemMessageW(m_hWnd, IDC_SIGNATURE, WM_SETFONT, reinterpret_cast<WPARAM>(m_signatureFont), TRUE);

    MakeDirectory(InProgramFolder("chat"));  // may exist already
    MarkProgramFolderWindow(m_hWnd, ProgramFolder());

    // What a sync answer says of the contacts reaches the list before its messages.
    HWND self = m_hWnd;
    CWebSession* session = &m_session;
    m_session.syncAnswerTaken = [session, self](const LoginIdentity& login, const std::string& answer) {
        TakeContactNews(*session, self, login, answer);
    };
    m_choices = LoadUserChoices();

    m_tray.Create(m_hWnd);
    m_ownHeadDecoder.Start(m_hWnd, WM_OWN_HEAD_DECODED);
    m_tray.SetChoices(&m_choices);
    m_list.m_pUnread = &m_unread;
    m_unread.SetListener(
        [this](const std::string& userName, UnreadMessages::Change change) { OnUnreadChange(userName, change); });

    const LONG_PTR exStyle = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, (exStyle & ~LONG_PTR(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
    // The shape never changes: set once here rather than at every paint,
    // where setting it would ask for the next paint.
    ApplyWindowShape(m_hWnd);
    return TRUE;
}

// The tray icon and the contact's rows show what is unread.
void CVeskDlg::OnUnreadChange(const std::string& userName, UnreadMessages::Change change) {
    m_tray.OnUnreadChange(userName, change);
    m_list.RedrawContactRows(userName);
}

LRESULT CVeskDlg::OnPaint(WPARAM, LPARAM) {
    if (IsIconic(m_hWnd)) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_hWnd, &paint);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc));
        RECT client;
        GetClientRect(m_hWnd, &client);
        const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, m_hIcon);
        EndPaint(m_hWnd, &paint);
    } else {
        Default();
    }
    DrawOwnHead();  // the painting has covered the own head image
    // Before the login the window stays out of sight, whatever makes it paint.
    ShowWindow(m_bLoggedIn ? SW_SHOW : SW_HIDE);
    return 0;
}

// The search entry lies below the top band, and the list (or the search's
// results in its place) fills the client area below it, whatever size the
// window is given.
void CVeskDlg::FitContactList() {
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int band = ScalePx(main_layout::kTopBand);
    const int top = band + ScalePx(main_layout::kSearchEntry);
    MoveWindow(GetDlgItem(IDC_HISTORY_SEARCH), 0, band, client.right, top - band, TRUE);
    const int height = client.bottom > top ? client.bottom - top : 0;
    MoveWindow(m_list.GetSafeHwnd(), 0, top, client.right, height, TRUE);
    MoveWindow(m_historyResults.GetSafeHwnd(), 0, top, client.right, height, TRUE);
    m_list.FitNameColumn();
}

LRESULT CVeskDlg::OnSize(WPARAM wParam, LPARAM) {
    if (wParam != SIZE_MINIMIZED && m_list.GetSafeHwnd()) {
        FitContactList();
    }
    return Default();
}

LRESULT CVeskDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

LRESULT CVeskDlg::OnCtlColor(WPARAM wParam, LPARAM lParam) {
    const LRESULT brush = Default();
    HDC dc = reinterpret_cast<HDC>(wParam);
    switch (GetDlgCtrlID(reinterpret_cast<HWND>(lParam))) {
        case IDC_NICKNAME:
            SetTextColor(dc, kNicknameColour);
            break;
        case IDC_SIGNATURE:
            SetTextColor(dc, kSignatureColour);
            break;
    }
    return brush;
}

// The background and the two texts (no SS_NOTIFY, so the mouse passes
// through them) move the window as its caption would.
LRESULT CVeskDlg::OnLButtonDown(WPARAM, LPARAM) {
    PostMessageA(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return Default();
}

LRESULT CVeskDlg::OnSetCursor(WPARAM wParam, LPARAM) {
    HWND under = reinterpret_cast<HWND>(wParam);
    if (under == GetDlgItem(IDC_MINIMIZE) || under == GetDlgItem(IDC_CLOSE)) {
        SetCursor(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_POINTING_HAND)));
        return TRUE;
    }
    return Default();
}

