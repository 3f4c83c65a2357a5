// The main window's part of the loading after the login: it takes its place,
// shows the loading animation and starts the contact loading; it fills the
// list as soon as the directory is read and starts the head images; once the
// own profile has come it shows nickname and signature and starts the sync
// check.
#include <algorithm>

#include "app/contact_load_thread.h"
#include "app/contact_updates.h"
#include "app/main_window_layout.h"
#include "app/vesk_dlg.h"
#include "app/window_messages.h"
#include "chat/chat_windows.h"
#include "login/load_dlg.h"
#include "platform/file_system.h"
#include "directory/contact_directory.h"
#include "service/contact_requests.h"
#include "service/user_profile.h"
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
    // Higher up where the work area is too short for the whole window below
    // its place (a high display scale): the list's last rows stay on the screen.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const int height = ScalePx(main_layout::kHeight);
    const int top = std::max(int(monitor.rcWork.top),
                             std::min(ScalePx(main_layout::kTop), int(monitor.rcWork.bottom) - height));
    MoveWindow(m_hWnd, desktop.right - ScalePx(main_layout::kRightEdgeGap), top, ScalePx(main_layout::kWidth), height,
               TRUE);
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

    // A new loading; one of an ended session stops.
    if (m_contactLoad) {
        m_contactLoad->Stop();
    }
    CWebSession* session = &m_session;
    CLoadDlg* loading = m_loading;
    m_contactLoad = m_workers.Start(
        [session, loading](const StopSignal& stop) { ContactLoadThread(*session, *loading, stop); });
    return 0;
}

LRESULT CVeskDlg::OnContactRows(WPARAM, LPARAM lParam) {
    const auto& read = *reinterpret_cast<const ContactRowsRead*>(lParam);
    StartHeadImages(std::move(*read.headImages));
    m_list.FillRows(std::move(*read.rows));
    return 0;
}

void CVeskDlg::StartHeadImages(std::vector<HeadImageJob> jobs) {
    MakeDirectory(HeadsFolder());
    // The rows on screen first; one more for a row cut at the bottom.
    const auto top = std::size_t(std::max<LRESULT>(0, m_list.SendMessage(LVM_GETTOPINDEX)));
    const auto shown = std::size_t(std::max<LRESULT>(0, m_list.SendMessage(LVM_GETCOUNTPERPAGE))) + 1;
    HWND self = m_hWnd;
    // The images of an ended session's rows stop coming.
    m_headImages = std::make_unique<HeadImageFetcher>();
    m_headImages->Start(m_session, std::move(jobs), top, shown,
                        [self] { PostMessageA(self, WM_HEAD_IMAGES_LANDED, 0, 0); });
    // A row that comes into view before its image has come goes to the front.
    m_list.m_rowShown = [this](int row) {
        if (row >= 0) {
            m_headImages->MoveToFront(std::size_t(row), 1);
        }
    };
}

LRESULT CVeskDlg::OnHeadImagesLanded(WPARAM, LPARAM) {
    if (!m_headImages) {
        return 0;
    }
    for (const std::size_t job : m_headImages->TakeLanded()) {
        if (job == HeadImageFetcher::kOwnImage) {
            // Decoded once for each image that lands, at the size shown, away from this thread.
            const int side = ScalePx(main_layout::kTopBand);
            m_ownHeadDecoding = m_ownHeadDecoder.Request(HeadsFolder() + "\\mine.jpg", side, side);
        } else {
            m_list.HeadImageLanded(int(job));
        }
    }
    return 0;
}

LRESULT CVeskDlg::OnOwnHeadDecoded(WPARAM, LPARAM) {
    for (CImageDecoder::Done& done : m_ownHeadDecoder.TakeDone()) {
        if (done.ticket == m_ownHeadDecoding) {  // an earlier landing's gives way to the last one's
            m_ownHead = std::move(done.image);
            m_ownHeadLanded = !m_ownHead.IsNull();
            DrawOwnHead();
        }
    }
    return 0;
}

// mine.jpg is drawn once this run has fetched it (an earlier run's may be
// another account's) and it has decoded; a file that does not gives the
// band's background.
void CVeskDlg::DrawOwnHead() {
    if (!m_ownHeadLanded) {
        return;
    }
    HDC dc = GetDC(m_hWnd);
    m_ownHead.Draw(dc, 0, 0, m_ownHead.GetWidth(), m_ownHead.GetHeight());
    ReleaseDC(m_hWnd, dc);
}

LRESULT CVeskDlg::OnContactsLoaded(WPARAM, LPARAM lParam) {
    DrawOwnHead();
    const auto* own = reinterpret_cast<const OwnProfile*>(lParam);
    if (own != nullptr && !m_bContactsLoaded) {
        m_bContactsLoaded = 1;
        // The profile also sets the sync keys the sync check starts with: it comes first.
        StoreOwnProfile(m_session, *own);
        SetDlgItemTextOf(m_hWnd, IDC_NICKNAME, own->profile.nickName);
        SetDlgItemTextOf(m_hWnd, IDC_SIGNATURE, own->profile.signature);
        AskWithNextAnswer(m_session.CurrentLogin().login, own->recentGroups);
        RebindChatWindows();  // after a session ended: the windows can send again
        m_syncCheck.Start(m_workers, &m_session, m_hWnd, m_list);
        // The service expects to be told that the client has its profile.
        CWebSession* session = &m_session;
        const LoginIdentity login = m_session.CurrentLogin();
        m_workers.Start([session, login](const StopSignal&) {
            NotifyStatus(*session, login, kStatusInitialised, login.userName);
        });
    }
    return 0;
}
