#pragma once
// The login window "扫描二维码": the QR code (or, while the saved account's
// phone is asked, the own head image), a red status line, and blue links:
// "如何扫描？" (the help window), "关于", and, when it applies, "切换帐号"
// (a code instead of the phone) or "重新登录" (a new code after a refusal).
// It starts the login thread while it is created; closing it ends the
// program. When a session ends it is shown again for the next login.
#include <memory>

#include "login/login_threads.h"
#include "ui/dialog.h"
#include "ui/picture_ctrl.h"

class CWebSession;
class CWorker;
class CWorkerGroup;

class CShowcodeDlg : public CDialogBase {
public:
    CShowcodeDlg();

    CWebSession* m_pSession = nullptr;   // set before Create; not owned
    CWorkerGroup* m_pWorkers = nullptr;  // set before Create; starts the login thread
    CPictureCtrl m_picture;              // control 1000

    // After the session ended or the user logged out: the window comes back
    // and a new login begins (the session's uuid and sid are empty again).
    void BeginLoginAgain(LoginStart start);

protected:
    const MessageMap& GetMessageMap() const override;
    BOOL OnInitDialog() override;

private:
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnCtlColor(WPARAM, LPARAM);
    void OnClickHowToScan();
    LRESULT OnSetCursor(WPARAM, LPARAM);
    void OnClickAbout();
    void OnClickQrPicture();
    void OnClickLoginAgain();
    LRESULT OnQrReady(WPARAM, LPARAM);
    LRESULT OnPhoneAsked(WPARAM, LPARAM);
    LRESULT OnRefused(WPARAM, LPARAM);
    void ShowQrCode();
    void PlacePicture(bool centred);
    void ShowLoginAgainLink(const char* text);  // nullptr hides it
    // Ends the login in progress, if any, and starts a new one.
    void StartLogin(LoginStart start);

    std::shared_ptr<CWorker> m_login;  // the login thread in progress
};
