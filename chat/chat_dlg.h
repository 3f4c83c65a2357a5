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
// sends nothing. Its find bar (Ctrl+F) searches the
// contact's whole history file; a match far back is shown in a page of its
// own until the next record shown brings back the history's end.
#include "history/held_records.h"
#include "chat/find_bar.h"
#include "chat/rich_edit_ctrl2.h"
#include "search/history_search.h"
#include "text/rtf_document.h"
#include "ui/dialog.h"
#include "ui/shortcut_keys.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct ChatHistoryPage;
class CWebSession;
class CWorkerGroup;
class UnreadMessages;
struct UserChoices;

class CChatDlg : public CDialogBase, public CShortcutKeys {
public:
    CChatDlg();

    // Set by the opener before Create.
    CWebSession* m_pSession = nullptr;  // not owned; outlives every chat window
    CWorkerGroup* m_pWorkers = nullptr;   // not owned; runs the sends
    UnreadMessages* m_pUnread = nullptr;  // not owned; outlives every chat window
    UserChoices* m_pChoices = nullptr;    // not owned; the user's choices, shared by every window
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

    // Brings the match's record into the view (the records around it put in
    // from the history) and selects the match, in sight; while a page still
    // goes in part by part, once it is in.
    void ShowFoundMatch(const HistoryMatch& match);

    // Ctrl+F the find bar, Ctrl+W closes, Ctrl+Tab and Ctrl+Shift+Tab go to
    // another chat window, Enter in the input sends or makes a new line as
    // the user chose; in the find bar Enter and Shift+Enter go to the next
    // and previous match and Esc closes it (chat_keys.cpp).
    bool TakeShortcut(const MSG& message) override;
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
    // False for any other command.
    bool OnGroupNoticesCommand(UINT command);
    // The user has come to the window: the contact's messages are read.
    void ReadAll();
    // The title, with "(N) " in front while N messages are unread.
    void ShowUnreadCount(int count);
    void ShowRecord(bool own, const std::string& header, const std::string& text, bool mention = false);
    // Puts the page's records in above what the view holds, a long page part
    // by part; the reader's selection and place in the text stay where they were.
    void PutInAbove(const ChatHistoryPage& page);
    void PutInNextPart();
    LRESULT OnViewPart(WPARAM, LPARAM);
    // Takes the view's first `cut` positions away.
    void CutViewFront(long cut);
    // The view's drawing is held until the thread is back in its loop.
    void HoldViewDrawing();
    void ShowLoggedOutLine();
    HeldRecords m_held;   // which records of the history the view holds
    // A page going in: its parts still to come (RTF documents), where the
    // next goes, which is also the positions put in so far.
    struct PageComing {
        std::deque<std::string> parts;
        std::size_t records = 0;
        long at = 0;
        bool atBottom = false;  // the view shows its end as the parts come (the page opened it)
    };
    PageComing m_pageComing;
    bool m_changingView = false;  // the view's scrolls are the window's own
    // Where the grey "not logged in" line begins in the view, while it is shown.
    long m_loggedOutLineAt = -1;
    int m_titleCount = 0;  // the unread count the title shows
    bool m_readTold = false;    // the service has been told of a reading since the window opened
    bool m_contactGone = false; // the contact has gone from the list: nothing is sent

    bool m_sending = false;
    bool m_viewDrawHeld = false;  // the view draws nothing until WM_CHAT_VIEW_DRAW comes
    HWND m_focusBeforeSend = nullptr;

    // Keys and the choices of the system menu (chat_keys.cpp)
    void AddChoicesToSystemMenu();
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnInitMenuPopup(WPARAM, LPARAM);
    void GoToNextChat(bool forward);
    // Finding in the contact's whole history (chat_find.cpp)
    void OpenFind();
    void CloseFind();
    void OnFindTextChanged();
    void FindNext(bool forward);
    void ShowFound();
    // The record's text's position in the view once it is held there, or -1
    // when the history has no such record.
    long BringRecordIn(std::size_t record);
    // The view shows that page of the history alone; detached from the
    // history's end unless the page reaches it.
    void ShowHistoryPage(const ChatHistoryPage& page, bool reachesEnd);
    CFindBar m_findBar;
    std::vector<HistoryMatch> m_found;  // the matches of the find bar's text, in the file's order
    std::size_t m_foundAt = 0;          // the one shown
    bool m_foundCut = false;            // there were more than m_found holds
    // The view holds a part of the history that does not reach its end (a
    // match brought it there): the next record shown brings back the end.
    bool m_detached = false;
    // The match to show once the page going in is whole.
    std::optional<HistoryMatch> m_matchComing;
};
