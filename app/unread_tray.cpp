#include "app/unread_tray.h"

#include "files/user_choices.h"
#include "res/resource.h"
#include "unread/notice_texts.h"

namespace {

const UINT_PTR kBlinkTimer = 1;
const UINT_PTR kBalloonTimer = 2;

std::int64_t NowMs() { return std::int64_t(GetTickCount64()); }

HICON LoadProgramIcon(int id) { return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); }

}  // namespace

CUnreadTray::CUnreadTray(const UnreadMessages& unread, UINT id, UINT callbackMessage)
    : m_unread(unread), m_icon(id, callbackMessage) {}

CUnreadTray::~CUnreadTray() { DestroyWindow(); }

const CWindow::MessageMap& CUnreadTray::GetMessageMap() const {
    static const MessageMap map = {
        MapMessage(WM_TIMER, &CUnreadTray::OnTimer),
    };
    return map;
}

bool CUnreadTray::Create(HWND window) {
    m_window = window;
    m_appIcon = LoadProgramIcon(IDI_APP);
    m_unreadIcon = LoadProgramIcon(IDI_APP_UNREAD);
    // A message-only window: it is never visible and serves to receive WM_TIMER.
    return CreateControl(L"STATIC", 0, RECT{}, HWND_MESSAGE, 0);
}

bool CUnreadTray::Add() {
    if (m_icon.IsAdded() || m_removed) {
        return m_icon.IsAdded();
    }
    m_dotShown = false;
    m_tip = TrayTip(m_unread);
    if (!m_icon.Add(m_window, m_appIcon, m_tip)) {
        return false;
    }
    // The blinking starts anew on the icon just added.
    KillTimer(m_hWnd, kBlinkTimer);
    m_blinking = false;
    Update();
    return true;
}

void CUnreadTray::OnShellRestarted() {
    if (!m_icon.IsAdded()) {
        return;  // nothing of ours was there: nothing to bring back
    }
    m_icon.ShellRestarted();
    Add();
}

void CUnreadTray::Remove() {
    m_removed = true;
    KillTimer(m_hWnd, kBlinkTimer);
    m_blinking = false;
    m_icon.Remove(m_window);
}

void CUnreadTray::OnUnreadChange(const std::string& userName, UnreadMessages::Change change) {
    const UnreadContact* contact = m_unread.Find(userName);
    if (change == UnreadMessages::Change::Read) {
        m_balloons.Forget(userName);
    } else if (change == UnreadMessages::Change::Arrived && contact && !contact->quiet) {
        ShowDueBalloon();  // an earlier group closes before this message opens the next
        if (m_balloons.Add(userName, UnreadNoticeName(*contact), contact->lastText, NowMs())) {
            SetTimer(m_hWnd, kBalloonTimer, UINT(BalloonGroup::kGroupMs), nullptr);
        }
    }
    if (m_icon.IsAdded()) {
        Update();
    } else if (m_unread.Total() > 0) {
        Add();  // a message that nobody has seen brings the icon
    }
}

void CUnreadTray::Update() {
    const std::string tip = TrayTip(m_unread);
    if (tip != m_tip) {
        m_tip = tip;
        m_icon.SetTip(tip);
    }
    // Only counted messages (a group's, unasked) bring the red dot without the blinking.
    const bool unread = m_unread.WantsAttention();
    if (unread && !m_blinking) {
        m_blinking = true;
        m_dotShown = true;
        m_icon.SetIcon(m_unreadIcon);
        SetTimer(m_hWnd, kBlinkTimer, kBlinkMs, nullptr);
    } else if (!unread && m_blinking) {
        m_blinking = false;
        KillTimer(m_hWnd, kBlinkTimer);
        m_dotShown = false;
        m_icon.SetIcon(m_appIcon);
    }
}

void CUnreadTray::ShowDueBalloon() {
    const bool withText = !(m_pChoices && m_pChoices->hideNoticeText);
    if (const std::optional<Balloon> balloon = m_balloons.TakeDue(NowMs(), withText)) {
        KillTimer(m_hWnd, kBalloonTimer);
        m_icon.ShowBalloon(balloon->title, balloon->text, m_appIcon);
    }
}

LRESULT CUnreadTray::OnTimer(WPARAM id, LPARAM) {
    if (id == kBlinkTimer) {
        m_dotShown = !m_dotShown;
        m_icon.SetIcon(m_dotShown ? m_unreadIcon : m_appIcon);
    } else if (id == kBalloonTimer) {
        // A timer may come a little early: wait for the rest.
        const std::optional<std::int64_t> dueIn = m_balloons.DueIn(NowMs());
        // If the timer fires 15 ms early, the same timer is set again for 15 ms, replacing the old
        // interval. With no due time at all, the other branch ends the timer.
        if (dueIn && *dueIn > 0) {
            SetTimer(m_hWnd, kBalloonTimer, UINT(*dueIn), nullptr);
        } else {
            KillTimer(m_hWnd, kBalloonTimer);
            ShowDueBalloon();
        }
    }
    return 0;
}
