// The main window's part of the loading after the login: it takes its place,
// shows the loading animation and starts the contact loading; once the list
// is filled it shows the own head image, nickname and signature and starts
// the sync check.
#include "app/contact_load_thread.h"
#include "app/main_window_layout.h"
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "chat/chat_windows.h"
#include "login/load_dlg.h"
#include "protocol/contact_directory.h"
#include "protocol/user_profile.h"
#include "res/resource.h"
#include "ui/dpi.h"
#include "ui/image_file.h"
#include "ui/worker_thread.h"

LRESULT CVeskDlg::OnLoggedIn(WPARAM, LPARAM lParam) {
    // After a session ended, the new session's rows replace the old ones
    // (at the first login there are none, and no chat window).
    RememberChatWindows();
    m_list.RemoveAllRows();
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    MoveWindow(m_hWnd, desktop.right - ScalePx(main_layout::kRightEdgeGap), ScalePx(main_layout::kTop),
               ScalePx(main_layout::kWidth), ScalePx(main_layout::kHeight), TRUE);
    m_bLoggedIn = 1;
    if (auto* loginWindow = reinterpret_cast<CWindow*>(lParam)) {
        loginWindow->ShowWindow(SW_HIDE);  // kept, hidden, until the program ends
    }
    ShowWindow(SW_SHOW);

    // A child over the top band; never freed before the program ends, since
    // the loading thread holds it. A later login plays it again.
    if (m_loading == nullptr) {
        m_loading = new CLoadDlg;
        m_loading->Create(m_hWnd);
    } else {
        m_loading->m_picture.Draw();
    }
    MoveWindow(m_loading->GetSafeHwnd(), 0, 0, ScalePx(main_layout::kWidth), ScalePx(main_layout::kTopBand), TRUE);
    m_loading->ShowWindow(SW_SHOW);

    auto* params = new ContactLoadParams{&m_session, &m_list, m_loading};
    if (!StartWorkerThread(&ContactLoadThread, params)) {
        delete params;
    }
    return 0;
}

LRESULT CVeskDlg::OnContactsLoaded(WPARAM, LPARAM) {
    HDC dc = GetDC(m_hWnd);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    CImageFile ownHead;
    if (ownHead.Load(HeadsFolder() + "\\mine.jpg")) {
        const int side = ScalePx(main_layout::kTopBand);
        ownHead.Draw(dc, 0, 0, side, side);
    }
    ReleaseDC(m_hWnd, dc);

    if (!m_bContactsLoaded) {
        m_bContactsLoaded = 1;
        ShowOwnProfileAndStartSyncCheck();
    }
    return 0;
}

void CVeskDlg::ShowOwnProfileAndStartSyncCheck() {
    // The profile also sets the sync keys the sync check starts with: it comes first.
    CUserProfile profile;
    if (!LoadOwnProfile(m_session, profile)) {
        // Without it there are no keys to check with: ask again after a
        // growing pause rather than start a loop that cannot work.
        SetTimer(m_hWnd, kProfileRetryTimer, static_cast<UINT>(m_profileRetry.Next().count()), nullptr);
        return;
    }
    SetDlgItemTextOf(m_hWnd, IDC_NICKNAME, profile.nickName);
    SetDlgItemTextOf(m_hWnd, IDC_SIGNATURE, profile.signature);
    RebindChatWindows();  // after a session ended: the windows can send again
    m_syncCheck.Start(&m_session, m_hWnd);
}

LRESULT CVeskDlg::OnTimer(WPARAM id, LPARAM) {
    if (id != kProfileRetryTimer) {
        return Default();
    }
    KillTimer(m_hWnd, kProfileRetryTimer);
    ShowOwnProfileAndStartSyncCheck();
    return 0;
}
