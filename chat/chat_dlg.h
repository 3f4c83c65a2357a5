#pragma once
// A chat window: the conversation with one contact. The message view shows
// the latest records of the stored history first, put in at once, and older
// pages above them as the user scrolls to its top; it drops the oldest again
// once it holds many and the user is not reading in it. Typed texts are sent on a worker (input and
// "发送" disabled meanwhile, the window otherwise working) and, once
// accepted, shown and stored; incoming messages (WM_CHAT_INCOMING) are
// shown and stored. One that comes while the window is not in front stays unread, counted in
// the title and flashing the taskbar button, until the window is activated.
// It is known by its contact's user name in the registry of open chat
// windows (chat/chat_windows.h) while its window exists, and deletes itself
// when its window is gone. When the session ends it sends nothing and says
// so in a grey line at the end of the view, until the main window binds it
// to the contact's row of the new session. A contact removed from the list
// keeps its window and history; the window says so in a notice line and
// sends nothing.
#include "history/held_records.h"
#include "chat/rich_edit_ctrl2.h"
#include "text/rtf_document.h"
#include "ui/dialog.h"

#include <string>
#include <vector>

struct ChatHistoryPage;
class CWebSession;
class CWorkerGroup;
class UnreadMessages;

class CChatDlg : public CDialogBase {
public:
    CChatDlg();

    // Set by the opener before Create.
    CWebSession* m_pSession = nullptr;  // not owned; outlives every chat window
    CWorkerGroup* m_pWorkers = nullptr;   // not owned; runs the sends
    UnreadMessages* m_pUnread = nullptr;  // not owned; outlives every chat window
    std::string m_contactKey;           // the row's local key: the history file
    std::string m_displayName;          // the row's display name: the title
    std::string m_userName;             // the row's user name: sends go there, and the registry's key
    // Opened for an incoming message: shown without activation, and without
    // a focus of its own until the user comes to it.
    bool m_openInBackground = false;
    CRichEditCtrl2 m_view;              // control 2222

    // Puts the runs at the end of the view in one insertion, each in its
    // colour, height and face; keeps the scroll position while the view has
    // the focus, else brings the last line to the bottom of the view.
    void AppendRuns(const std::vector<RtfRun>& runs);

protected:
    const MessageMap& GetMessageMap() const override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

private:
    void OnSend();
    LRESULT OnSent(WPARAM, LPARAM);
    LRESULT OnSendFailed(WPARAM, LPARAM);
    LRESULT OnViewDraw(WPARAM, LPARAM);
    LRESULT OnViewAtTop(WPARAM, LPARAM);
    LRESULT OnViewCleared(WPARAM, LPARAM);
    void SetSending(bool sending);
    void OnCloseCommand();
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnIncoming(WPARAM, LPARAM);
    LRESULT OnLoggedOut(WPARAM, LPARAM);
    LRESULT OnRebind(WPARAM, LPARAM);
    LRESULT OnContactRemoved(WPARAM, LPARAM);
    LRESULT OnReadElsewhere(WPARAM, LPARAM);
    // Tells the service (on a worker) that the user has read this chat.
    void TellRead();
    LRESULT OnActivate(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    // A group's window: "接收群消息提醒" in its system menu turns its notices on and off.
    LRESULT OnSysCommand(WPARAM, LPARAM);
    // The user has come to the window: the contact's messages are read.
    void ReadAll();
    // The title, with "(N) " in front while N messages are unread.
    void ShowUnreadCount(int count);
    void ShowRecord(bool own, const std::string& header, const std::string& text, bool mention = false);
    // Puts the page's records in above what the view holds, in one go; the
    // reader's selection and place in the text stay where they were.
    void PutInAbove(const ChatHistoryPage& page);
    // The view's drawing is held until the thread is back in its loop.
    void HoldViewDrawing();
    void ShowLoggedOutLine();
    HeldRecords m_held;   // which records of the history the view holds
    bool m_changingView = false;  // the view's scrolls are the window's own
    // Where the grey "not logged in" line begins in the view, while it is shown.
    long m_loggedOutLineAt = -1;
    int m_titleCount = 0;  // the unread count the title shows
    bool m_readTold = false;    // the service has been told of a reading since the window opened
    bool m_contactGone = false; // the contact has gone from the list: nothing is sent

    bool m_sending = false;
    bool m_viewDrawHeld = false;  // the view draws nothing until WM_CHAT_VIEW_DRAW comes
    HWND m_focusBeforeSend = nullptr;
};
