#pragma once
// The main window: narrow, borderless, always on top, without a taskbar
// button. The top band shows the own head image, nickname and signature and
// the two round buttons; the contact list lies below. It owns the session
// record that every protocol call and worker thread uses.
#include "app/history_results.h"
#include "app/sync_check_thread.h"
#include "app/unread_tray.h"
#include "app/window_messages.h"
#include "directory/row_model.h"
#include "contacts/wx_list_ctrl.h"
#include "directory/contact_directory.h"
#include "files/user_choices.h"
#include "service/head_image_fetcher.h"
#include "service/web_session.h"
#include "ui/dialog.h"
#include "ui/image_decoder.h"
#include "ui/shortcut_keys.h"
#include "ui/text_line_static.h"
#include "ui/worker_thread.h"
#include "unread/unread_messages.h"

#include <optional>
#include <memory>
#include <string>
#include <vector>

class CLoadDlg;
class CShowcodeDlg;

class CVeskDlg : public CDialogBase, public CShortcutKeys {
public:
    CVeskDlg();
    ~CVeskDlg() override;

    int m_bLoggedIn = 0;
    CWXListCtrl m_list;  // control 1111
    CTextLineStatic m_nickname;  // control 1003
    CWebSession m_session;
    // Every worker of the program; all of them are stopped before the
    // session and the list go.
    CWorkerGroup m_workers;
    int m_bContactsLoaded = 0;
    HICON m_hIcon = nullptr;
    // What the user has not read yet; the chat windows tell it what arrives
    // and what has been seen.
    UnreadMessages m_unread;
    // The user's own choices, read at the start; the windows that change one keep it in the settings file.
    UserChoices m_choices;

    // The end of the program: every worker is told to stop, its request in
    // flight broken off, and waited for once, at most a second in all.
    // False when some worker did not end in that time.
    bool StopWorkers();

    // Ctrl+F goes to the search entry; in the entry and its results Enter
    // opens the chosen match's chat at its record, Esc empties the entry (history_finding.cpp).
    bool TakeShortcut(const MSG& message) override;

protected:
    const MessageMap& GetMessageMap() const override;
    BOOL OnInitDialog() override;
    // Enter opens the selected row's chat; Esc does nothing (the list takes
    // it while a search is typed, to clear it). Neither ends the program.
    void OnOK() override;
    void OnCancel() override {}

private:
    // Start-up, painting, colours, dragging (vesk_dlg.cpp)
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnCtlColor(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnSize(WPARAM, LPARAM);
    void FitContactList();
    // The loading after the login (post_login.cpp)
    LRESULT OnLoggedIn(WPARAM, LPARAM);
    LRESULT OnContactRows(WPARAM, LPARAM);
    void StartHeadImages(std::vector<HeadImageJob> jobs);
    LRESULT OnHeadImagesLanded(WPARAM, LPARAM);
    LRESULT OnOwnHeadDecoded(WPARAM, LPARAM);
    void DrawOwnHead();
    LRESULT OnContactsLoaded(WPARAM, LPARAM);
    LRESULT OnContactsChanged(WPARAM, LPARAM);
    // A session that ends is logged in again in place (relogin.cpp)
    LRESULT OnSessionEnded(WPARAM, LPARAM);
    // What the end of a session stops, whoever ended it: the login, its loading.
    void LeaveSession();
    // Logging out, asked first (log_out.cpp)
    void OnLogOut();
    void RememberChatWindows();
    void RebindChatWindows();
    // Opening chat windows (chat_opening.cpp)
    LRESULT OnDblclkContactList(NMHDR*);
    void OpenOrShowChatWindow(int row);
    LRESULT OnChatOpenIncoming(WPARAM, LPARAM);
    // Opens a chat window for the row: activated, or for an incoming message
    // shown behind the user's window without taking the focus.
    HWND OpenChatWindow(int row, bool activate);
    // A new chat window lies over none of the others (app/chat_placement.h).
    void PlaceChatWindow(HWND chat);
    // OpenOrShowChatWindow for the contact of a user name; a contact no
    // longer in the list has nothing to show, and its messages count as read.
    void ShowChatWindowOf(const std::string& userName);
    // The open chat windows no longer tell m_unread anything: it goes with this window.
    void LetChatWindowsGo();
    LRESULT OnChatSent(WPARAM, LPARAM);
    // The row's contact key: what its history file, and the user's choices for it, are known by.
    std::string ContactKeyOfRow(int row) const;
    // The row's menu (contact_menu.cpp)
    LRESULT OnRclickContactList(NMHDR*);
    // The search through every history (history_finding.cpp)
    void CreateHistorySearch();
    void OnHistorySearchChange();
    LRESULT OnHistoryFound(WPARAM, LPARAM);
    LRESULT OnDblclkHistoryResults(NMHDR*);
    void OpenChosenResult();
    // The first row of the contact key, or -1.
    int RowOfContactKey(const std::string& key) const;
    // The tray (tray_icon.cpp)
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnTrayIcon(WPARAM, LPARAM);
    LRESULT OnTaskbarCreated(WPARAM, LPARAM);
    // The main window's menu: a right click on its top band.
    LRESULT OnContextMenu(WPARAM, LPARAM);
    // The program's menu at `at`; `withShow` adds "显示青岚" (the tray's).
    void ShowProgramMenu(POINT at, bool withShow);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    void OnClickMinimize();
    void OnClickClose();
    // Hides the window into the tray icon; false (the window stays) when the
    // icon could not be added.
    bool HideToTray();
    void ShowFromTray();
    // A second start from the same program folder (single_copy.cpp)
    LRESULT OnAnotherCopyStarted(WPARAM, LPARAM);
    // Unread messages (vesk_dlg.cpp)
    void OnUnreadChange(const std::string& userName, UnreadMessages::Change change);

    HFONT m_nicknameFont = nullptr;
    HFONT m_signatureFont = nullptr;
    CSyncCheckThread m_syncCheck;
    CShowcodeDlg* m_loginWindow = nullptr;  // kept, hidden while logged in, until the program ends
    CLoadDlg* m_loading = nullptr;          // kept, hidden after each loading, until the program ends
    // The open chat windows of the session that ended, with their contacts,
    // until they are bound to the new session's rows.
    struct ChatToRebind {
        HWND window;
        RowContact contact;
    };
    std::vector<ChatToRebind> m_chatsToRebind;
    CUnreadTray m_tray{m_unread, kTrayIconId, WM_TRAY_ICON};
    CHistoryResults m_historyResults;  // control 1016
    std::optional<POINT> m_lastChatPlace;  // where the last chat window opened went
    // The head images of the current session's rows; a new loading starts a new one.
    std::unique_ptr<HeadImageFetcher> m_headImages;
    bool m_ownHeadLanded = false;  // mine.jpg fetched in this run, and decoded into m_ownHead
    CImageFile m_ownHead;
    CImageDecoder m_ownHeadDecoder;
    std::uint64_t m_ownHeadDecoding = 0;  // the ticket of the last landing's decode
    // The current contact loading, a worker of m_workers, stopped alone when the session ends.
    std::shared_ptr<CWorker> m_contactLoad;
};
