#pragma once
// The login window "扫描二维码": the QR code, a red status line, and two blue
// links, "如何扫描？" (the help window) and "关于". It fetches the code while
// it is created and starts the login polling; closing it ends the program.
// When a session ends it is shown again for the next login.
#include "ui/dialog.h"
#include "ui/picture_ctrl.h"

class CWebSession;
class CWorkerGroup;

class CShowcodeDlg : public CDialogBase {
public:
    CShowcodeDlg();

    CWebSession* m_pSession = nullptr;   // set before Create; not owned
    CWorkerGroup* m_pWorkers = nullptr;  // set before Create; starts the login threads
    CPictureCtrl m_picture;              // control 1000

    // After the session ended: the window comes back and a new login begins
    // with a new code, fetched by the polling (the session's uuid and sid
    // are empty again).
    void BeginLoginAgain();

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
    LRESULT OnQrReady(WPARAM, LPARAM);
    void ShowQrCode();
    void StartLoginThreads();
};
