// Logging out, from the tray's menu or the main window's: asked first; the
// service is told, the saved sign-in forgotten (the next start shows a
// code), every chat window closed (what they showed is in their histories
// already) and the login window shows a new code. Leaving the program
// without logging out keeps the sign-in, so that the next start asks the phone.
#include "app/vesk_dlg.h"
#include "chat/chat_windows.h"
#include "files/message_box.h"
#include "login/showcode_dlg.h"
#include "service/endpoints.h"
#include "service/login_protocol.h"
#include "service/saved_session.h"

void CVeskDlg::OnLogOut() {
    if (!m_bLoggedIn) {
        return;  // a login is on its way already
    }
    if (MessageBoxText(m_hWnd, "确定退出登录？下次启动需要重新扫码。", "退出登录", MB_YESNO | MB_ICONQUESTION) != IDYES ||
        !m_bLoggedIn) {
        return;
    }
    // The sync check would take the service's end of the session for one
    // it did not ask for.
    m_syncCheck.Stop(1000);
    // The Uin comes with the profile; before it has come, the login's cookie names it.
    const std::string uin = !m_session.uin.empty()
                                ? m_session.uin
                                : CutCookie(m_session.internetSession->GetCookie(CurrentEndpoints().webOrigin + "/"),
                                            "wxuin");
    const std::string sid = m_session.sid, skey = m_session.skey;
    CWebSession* session = &m_session;
    m_workers.Start([session, sid, uin, skey](const StopSignal&) { LogOutAtService(*session, sid, uin, skey); });
    ForgetSavedSession(SavedSessionPath());
    LeaveSession();
    for (const auto& open : OpenChatWindows()) {
        ::SendMessageW(open.window, WM_CLOSE, 0, 0);
    }
    ShowWindow(SW_HIDE);
    if (m_loginWindow != nullptr) {
        m_loginWindow->BeginLoginAgain(LoginStart::QrCode);
    }
}
