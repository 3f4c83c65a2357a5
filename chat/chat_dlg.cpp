#include "chat/chat_dlg.h"

#include <memory>
#include <vector>

#include "app/message_delivery.h"
#include "app/window_messages.h"
#include "groups/group_message.h"
#include "groups/group_notices.h"
#include "history/chat_history.h"
#include "chat/chat_send.h"
#include "chat/record_pieces.h"
#include "chat/chat_windows.h"
#include "directory/row_model.h"
#include "service/contact_requests.h"
#include "ui/worker_thread.h"
#include "text/local_text.h"
#include "files/message_box.h"
#include "files/user_choices.h"
#include "service/messaging.h"
#include "service/user_profile.h"
#include "service/web_session.h"
#include "res/resource.h"
#include "text/rtf_document.h"
#include "ui/dpi.h"
#include "ui/emoji_font.h"
#include "ui/main_window.h"
#include "ui/taskbar_flash.h"
#include "unread/notice_texts.h"
#include "unread/unread_messages.h"

namespace {

const COLORREF kNotLoggedIn = RGB(128, 128, 128);
const char kNotLoggedInLine[] = "未登录，请扫码登录。";
const char kContactGoneLine[] = "该联系人已不在通讯录中，消息无法发送。";
// Posted to itself when a send has failed: the box comes from the window's queue.
constexpr UINT WM_CHAT_SEND_FAILED = WM_USER + 123;
// Posted to itself while the view's drawing is held: the view is drawn again.
constexpr UINT WM_CHAT_VIEW_DRAW = WM_USER + 124;
// Posted to itself while a page goes in part by part: the next part.
constexpr UINT WM_CHAT_VIEW_PART = WM_USER + 128;
// The system menu's check of a group's chat: notices of every message.
constexpr UINT kGroupNoticesCommand = 0x0110;  // a multiple of 16, below SC_SIZE
const char kGroupNoticesItem[] = "接收群消息提醒";
// Records put in at once: on opening, and each time the user scrolls to the
// top of the view (several screenfuls). A view holding more than
// kMostRecordsHeld while the user does not read in it keeps about a page:
// under Wine each record held costs some 20 KiB, which the heap keeps after
// the window has gone, so the views open at once bound the program's memory.
const std::size_t kPageRecords = 100;
const std::size_t kMostRecordsHeld = 2 * kPageRecords;
// Lines a page puts in at once; a longer page (a record of thousands of
// lines) goes in part by part, one per turn of the window's loop, since
// Wine's rich edit takes some 15 us a line.
const std::size_t kPartLines = 2000;
// The view's margins in the client area, in pixels at 96 DPI.
const int kViewMargin = 10;
const int kViewBottomMargin = 120;

// The view's length as the rich edit counts positions (a line break is one).
long ViewPosition(CRichEditCtrl2& view) {
    GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
    return long(view.SendMessage(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length)));
}

}  // namespace

CChatDlg::CChatDlg() : CDialogBase(IDD_CHAT) {}

const CWindow::MessageMap& CChatDlg::GetMessageMap() const {
    static const MessageMap map = {
        MapCommand(IDOK, BN_CLICKED, &CChatDlg::OnSend),
        MapMessage(WM_CHAT_INCOMING, &CChatDlg::OnIncoming),
        MapMessage(WM_CHAT_LOGGED_OUT, &CChatDlg::OnLoggedOut),
        MapMessage(WM_CHAT_REBIND, &CChatDlg::OnRebind),
        MapMessage(WM_CHAT_CONTACT_REMOVED, &CChatDlg::OnContactRemoved),
        MapMessage(WM_CHAT_READ_ELSEWHERE, &CChatDlg::OnReadElsewhere),
        MapMessage(WM_CHAT_SENT, &CChatDlg::OnSent),
        MapMessage(WM_CHAT_SEND_FAILED, &CChatDlg::OnSendFailed),
        MapMessage(WM_CHAT_VIEW_DRAW, &CChatDlg::OnViewDraw),
        MapMessage(WM_CHAT_VIEW_PART, &CChatDlg::OnViewPart),
        MapMessage(WM_CHAT_VIEW_AT_TOP, &CChatDlg::OnViewAtTop),
        MapMessage(WM_CHAT_VIEW_CLEARED, &CChatDlg::OnViewCleared),
        MapCommand(IDCANCEL, BN_CLICKED, &CChatDlg::OnCloseCommand),
        MapMessage(WM_CLOSE, &CChatDlg::OnClose),
        MapMessage(WM_DESTROY, &CChatDlg::OnDestroy),
        MapMessage(WM_ACTIVATE, &CChatDlg::OnActivate),
        MapMessage(WM_SIZE, &CChatDlg::OnSize),
        MapMessage(WM_SYSCOMMAND, &CChatDlg::OnSysCommand),
        MapMessage(WM_INITMENUPOPUP, &CChatDlg::OnInitMenuPopup),
        MapCommand(CFindBar::kTextId, EN_CHANGE, &CChatDlg::OnFindTextChanged),
    };
    return map;
}

BOOL CChatDlg::OnInitDialog() {
    RECT rect;
    GetClientRect(m_hWnd, &rect);
    rect.left += ScalePx(kViewMargin);
    rect.top += ScalePx(kViewMargin);
    rect.right -= ScalePx(kViewMargin);
    rect.bottom -= ScalePx(kViewBottomMargin);
    m_view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, rect, m_hWnd,
                  IDC_MESSAGE_VIEW);
    m_view.m_contactKey = m_contactKey;
    m_view.m_displayName = m_displayName;
    m_view.SendMessage(WM_SETFONT, WPARAM(SendMessage(WM_GETFONT)), TRUE);

    // The title, the registry and the history come from the contact's row.
    SetWindowText(ChatWindowTitle(m_displayName));
    RegisterChatWindow(m_userName, m_hWnd);
    AddChoicesToSystemMenu();
    if (IsGroupUserName(m_userName)) {
        HMENU menu = GetSystemMenu(m_hWnd, FALSE);
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | (GroupNoticeChoices().IsOn(m_contactKey) ? MF_CHECKED : MF_UNCHECKED),
                    kGroupNoticesCommand, Gb18030ToWide(kGroupNoticesItem).c_str());
    }

    const ChatHistoryPage last = LoadChatHistoryPage(m_contactKey, std::size_t(-1), kPageRecords);
    m_held.Reset(last.first + last.records.size());
    PutInAbove(last);
    // Else the focus goes to "发送(&S)"; setting it would also activate the window.
    return m_openInBackground ? FALSE : TRUE;
}

void CChatDlg::PostNcDestroy() { delete this; }

// Cutting text out of the view would take minutes under Wine: what stays
// goes into the view made anew.
void CChatDlg::CutViewFront(long cut) {
    m_changingView = true;
    const long keep = ViewPosition(m_view) - cut;
    m_view.SetSel(cut, -1);
    const std::string kept = m_view.SelectionAsRtf();
    if (!m_view.StartAnew()) {
        m_view.SetSel(0, cut);
        m_view.ReplaceSel("", false);
        m_view.SendMessage(WM_VSCROLL, SB_BOTTOM);
        m_changingView = false;
        return;
    }
    if (m_viewDrawHeld) {
        m_view.SendMessage(WM_SETREDRAW, FALSE);
    }
    m_view.ReplaceSelWithRtf(kept);
    // A stream that ends in a paragraph end can bring one more than it held.
    const long end = ViewPosition(m_view);
    if (end > keep) {
        m_view.SetSel(keep, end);
        m_view.ReplaceSel("", false);
    }
    m_view.SendMessage(WM_VSCROLL, SB_BOTTOM);
    m_changingView = false;
}

void CChatDlg::AppendRuns(const std::vector<RtfRun>& runs) {
    HWND view = m_view.GetSafeHwnd();
    // While the user reads or selects in the view, the text goes in without
    // moving the view or the user's selection (a focused rich edit would
    // scroll to the insertion).
    const bool reading = GetFocus() == view;
    CHARRANGE selection{};
    POINT scrollPosition{};
    if (reading) {
        m_view.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        m_view.SendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrollPosition));
    }
    HoldViewDrawing();
    m_changingView = true;
    // The end as the control keeps it, not counted through the text.
    const long end = ViewPosition(m_view);
    m_view.SetSel(end, end);
    // One stream for all the runs: under Wine each insertion and each scroll
    // lays the view out again, and a backlog brings one record after another.
    m_view.ReplaceSelWithRtf(RtfDocument(runs, WideToGb18030(EmojiFontFace())));
    if (reading) {
        m_view.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        m_view.SendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scrollPosition));
    } else {
        // The last line at the bottom of the view.
        m_view.SendMessage(WM_VSCROLL, SB_BOTTOM);
    }
    m_changingView = false;
}

// A shown view draws itself at each insertion and each scroll; it is drawn
// instead once the thread comes back to its loop, after the messages that
// came meanwhile (a backlog after a network fault comes as one message after
// another).
void CChatDlg::HoldViewDrawing() {
    if (!m_viewDrawHeld) {
        m_viewDrawHeld = true;
        m_view.SendMessage(WM_SETREDRAW, FALSE);
        ::PostMessageW(m_hWnd, WM_CHAT_VIEW_DRAW, 0, 0);
    }
}

LRESULT CChatDlg::OnViewDraw(WPARAM, LPARAM) {
    m_viewDrawHeld = false;
    m_view.SendMessage(WM_SETREDRAW, TRUE);
    // The frame too: while the drawing was held the view drew neither its
    // border nor its scroll bar, and nothing else asks them again.
    RedrawWindow(m_view.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    return 0;
}

void CChatDlg::ShowRecord(bool own, const std::string& header, const std::string& text, bool mention) {
    if (m_detached) {
        m_matchComing.reset();  // the history's end comes back, as after a match shown
        ShowHistoryPage(LoadChatHistoryPage(m_contactKey, std::size_t(-1), kPageRecords), true);
    }
    const long before = ViewPosition(m_view);
    AppendRuns(RecordPieces(own, header, text, mention));
    m_held.PutBelow(ViewPosition(m_view) - before);
    // The oldest go from the view only while the user is not reading in it,
    // and page back in from the file when scrolled to; not while a page is
    // still coming.
    if (m_held.Count() <= kMostRecordsHeld || GetFocus() == m_view.GetSafeHwnd() || !m_pageComing.parts.empty()) {
        return;
    }
    const long cut = m_held.DropOldest(kPageRecords);
    CutViewFront(cut);
    if (m_loggedOutLineAt >= 0) {
        m_loggedOutLineAt -= cut;
    }
}

void CChatDlg::PutInAbove(const ChatHistoryPage& page) {
    if (page.records.empty()) {
        return;
    }
    std::vector<RtfRun> runs;
    for (const ChatRecord& record : page.records) {
        for (RtfRun& piece : RecordPieces(record.own, record.header, record.text)) {
            runs.push_back(std::move(piece));
        }
    }
    m_pageComing = PageComing{};
    m_pageComing.records = page.records.size();
    m_pageComing.atBottom = m_held.Count() == 0 && m_loggedOutLineAt < 0;
    const std::string emojiFace = WideToGb18030(EmojiFontFace());
    for (const std::vector<RtfRun>& part : RunsInParts(runs, kPartLines)) {
        m_pageComing.parts.push_back(RtfDocument(part, emojiFace));
    }
    PutInNextPart();
}

void CChatDlg::PutInNextPart() {
    PageComing& page = m_pageComing;
    if (page.parts.empty()) {
        return;
    }
    CHARRANGE selection{};
    POINT scroll{};
    m_view.SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    m_view.SendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    HoldViewDrawing();
    m_changingView = true;
    const long before = ViewPosition(m_view);
    m_view.SetSel(page.at, page.at);
    m_view.ReplaceSelWithRtf(page.parts.front());
    page.parts.pop_front();
    const long added = ViewPosition(m_view) - before;
    if (m_loggedOutLineAt >= 0) {
        m_loggedOutLineAt += added;
    }
    if (page.atBottom) {
        const long end = ViewPosition(m_view);
        m_view.SetSel(end, end);
        m_view.SendMessage(WM_VSCROLL, SB_BOTTOM);  // the last line at the bottom, as after an append
    } else {
        // What the user saw stays in place: below the new text by its height
        // when the text went in above it.
        POINTL top{}, below{};
        m_view.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&top), page.at);
        m_view.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&below), page.at + added);
        if (page.at == 0 || top.y <= 0) {
            scroll.y += below.y - top.y;
        }
        for (LONG* end : {&selection.cpMin, &selection.cpMax}) {
            if (*end >= page.at) {
                *end += added;
            }
        }
        m_view.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        m_view.SendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    }
    m_changingView = false;
    page.at += added;
    if (page.parts.empty()) {
        m_held.PutAbove(page.records, page.at);
        if (m_matchComing) {
            const HistoryMatch match = std::move(*m_matchComing);
            ShowFoundMatch(match);
        }
    } else {
        ::PostMessageW(m_hWnd, WM_CHAT_VIEW_PART, 0, 0);
    }
}

LRESULT CChatDlg::OnViewPart(WPARAM, LPARAM) {
    PutInNextPart();
    return 0;
}

LRESULT CChatDlg::OnViewAtTop(WPARAM, LPARAM) {
    if (!m_changingView && m_pageComing.parts.empty() && m_held.NextOlder() > 0) {
        PutInAbove(LoadChatHistoryPage(m_contactKey, m_held.NextOlder(), kPageRecords));
    }
    return 0;
}

// The history is gone; a grey line the user was shown stays true.
LRESULT CChatDlg::OnViewCleared(WPARAM, LPARAM) {
    m_pageComing = PageComing{};
    m_matchComing.reset();
    m_held.Reset(0);
    if (m_loggedOutLineAt >= 0) {
        m_loggedOutLineAt = -1;
        ShowLoggedOutLine();
    }
    return 0;
}

void CChatDlg::OnSend() {
    HWND input = GetDlgItem(IDC_CHAT_INPUT);
    // Blanks and line breaks at the end are typing leftovers, not message.
    const std::string text = TrimTrailingBlanks(WindowText(input));
    if (m_sending || text.empty() || m_loggedOutLineAt >= 0 || m_contactGone) {
        return;  // nothing to send, on its way already, or no session or contact to send it to (Enter still reaches here)
    }
    // The message goes to the user name of the row this window was opened
    // for, so that contacts of one name never get each other's messages.
    ChatSend send;
    send.session = m_pSession;
    send.login = m_pSession->CurrentLogin();
    send.chatWindow = m_hWnd;
    send.contacts = ContactListOf(GetAppMainWindowHandle());
    send.contactKey = m_contactKey;
    send.toUserName = m_userName;
    send.text = text;
    // Before the own profile has come, or once the session has ended, there is no sender to send as.
    if (send.login.login == 0 || !StartChatSend(*m_pWorkers, send)) {
        MessageBoxText(m_hWnd, "发送失败", "", MB_ICONERROR);
        return;  // the text stays for another try
    }
    SetSending(true);
}

void CChatDlg::SetSending(bool sending) {
    HWND input = GetDlgItem(IDC_CHAT_INPUT);
    HWND button = GetDlgItem(IDOK);
    if (sending) {
        m_focusBeforeSend = GetFocus();
    }
    m_sending = sending;
    EnableWindow(input, !sending);
    EnableWindow(button, !sending && m_loggedOutLineAt < 0 && !m_contactGone);  // a session that ended meanwhile sends nothing
    if (!sending && (m_focusBeforeSend == input || m_focusBeforeSend == button)) {
        ::SetFocus(m_focusBeforeSend);
    }
}

LRESULT CChatDlg::OnSent(WPARAM, LPARAM lParam) {
    const auto& send = *reinterpret_cast<const ChatSend*>(lParam);
    SetSending(false);
    if (!send.accepted) {
        // Told from the window's own queue: a box shown here would hold the
        // worker, and the program's end that may be handling this send; and
        // since a sent message is taken in any wait of this thread, it could
        // open inside another handler, such as the one taking the sync
        // check's next message, which would then wait for the user too.
        PostMessageA(m_hWnd, WM_CHAT_SEND_FAILED, 0, 0);
        return kChatSentHandled;  // the text stays for another try
    }
    ShowRecord(true, send.header, send.text);
    SetWindowTextOf(GetDlgItem(IDC_CHAT_INPUT), "");
    // A history that cannot be written leaves the message shown and the window working.
    AppendChatHistory(m_contactKey, true, send.header, send.text);
    return kChatSentHandled;
}

LRESULT CChatDlg::OnSendFailed(WPARAM, LPARAM) {
    MessageBoxText(m_hWnd, "发送失败", "", MB_ICONERROR);
    return 0;
}

LRESULT CChatDlg::OnIncoming(WPARAM, LPARAM lParam) {
    const std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
    if (!message) {
        return 0;
    }
    const std::string header = FormatHistoryHeader(IncomingHeaderName(*message), ReadClock());
    ShowRecord(message->own, header, message->content, message->mention);
    AppendChatHistory(m_contactKey, message->own, header, message->content);
    // The user's own and the service's notices are nothing to read.
    if (m_pUnread && !message->own && !message->notice) {
        const bool inFront = GetForegroundWindow() == m_hWnd && !IsIconic(m_hWnd);
        // A quiet contact's message counts in the title, without a flash.
        const bool quiet = message->quiet || (m_pChoices && m_pChoices->IsQuiet(m_contactKey));
        const int unread = m_pUnread->Arrive(m_userName, message->displayName, message->content,
                                             std::int64_t(GetTickCount64()), inFront, quiet,
                                             message->mention);
        if (!inFront) {
            ShowUnreadCount(unread);
            if (!quiet) {
                FlashUntilInFront(m_hWnd);
            }
        }
    }
    return kMessageTaken;
}

LRESULT CChatDlg::OnLoggedOut(WPARAM, LPARAM) {
    if (m_loggedOutLineAt >= 0) {
        return 0;
    }
    EnableWindow(GetDlgItem(IDOK), FALSE);
    ShowLoggedOutLine();
    return 0;
}

void CChatDlg::ShowLoggedOutLine() {
    m_loggedOutLineAt = ViewPosition(m_view);
    AppendRuns({ViewNoteLine(kNotLoggedInLine, kNotLoggedIn)});  // shown, never stored
}

LRESULT CChatDlg::OnRebind(WPARAM, LPARAM lParam) {
    const std::unique_ptr<CChatBinding> binding(reinterpret_cast<CChatBinding*>(lParam));
    if (!binding) {
        return 0;
    }
    if (binding->userName != m_userName) {
        if (m_pUnread) {
            m_pUnread->Rename(m_userName, binding->userName);  // what was unread stays so
        }
        UnregisterChatWindow(m_hWnd);
        m_userName = binding->userName;
        RegisterChatWindow(m_userName, m_hWnd);
    }
    m_displayName = binding->displayName;
    m_view.m_displayName = m_displayName;
    m_contactGone = false;  // the contact is in the list again
    ShowUnreadCount(m_titleCount);
    if (m_loggedOutLineAt >= 0) {
        // Nothing arrives while logged out: the grey line is still the view's end.
        m_view.SetSel(m_loggedOutLineAt, -1);
        m_view.ReplaceSel("", false);
        m_loggedOutLineAt = -1;
    }
    EnableWindow(GetDlgItem(IDOK), TRUE);
    return 0;
}

void CChatDlg::ReadAll() {
    const bool unread = (m_pUnread && m_pUnread->Read(m_userName)) || m_titleCount > 0;
    if (m_titleCount > 0) {
        ShowUnreadCount(0);
        StopFlashing(m_hWnd);
    }
    // The phone's mark goes too: once when the window is first read, and
    // again whenever it comes to the front with unread messages.
    if (unread || !m_readTold) {
        m_readTold = true;
        TellRead();
    }
}

void CChatDlg::TellRead() {
    const LoginIdentity login = m_pSession ? m_pSession->CurrentLogin() : LoginIdentity();
    if (login.login == 0 || m_pWorkers == nullptr || m_contactGone) {
        return;
    }
    CWebSession* session = m_pSession;
    const std::string chat = m_userName;
    m_pWorkers->Start([session, login, chat](const StopSignal&) { NotifyStatus(*session, login, kStatusRead, chat); });
}

LRESULT CChatDlg::OnReadElsewhere(WPARAM, LPARAM) {
    if (m_titleCount > 0) {
        ShowUnreadCount(0);
        StopFlashing(m_hWnd);
    }
    return 0;
}

LRESULT CChatDlg::OnContactRemoved(WPARAM, LPARAM) {
    if (m_contactGone) {
        return 0;
    }
    m_contactGone = true;
    EnableWindow(GetDlgItem(IDOK), FALSE);
    AppendRuns({ViewNoteLine(kContactGoneLine, kNotLoggedIn)});  // shown, never stored
    return 0;
}

void CChatDlg::ShowUnreadCount(int count) {
    m_titleCount = count;
    SetWindowText(TitleWithUnreadCount(ChatWindowTitle(m_displayName), count));
}

LRESULT CChatDlg::OnActivate(WPARAM wParam, LPARAM) {
    // A window activated while still minimised is read once it is restored.
    if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(m_hWnd)) {
        ReadAll();
    }
    return Default();
}

LRESULT CChatDlg::OnSize(WPARAM wParam, LPARAM) {
    if (wParam == SIZE_RESTORED && GetActiveWindow() == m_hWnd) {
        ReadAll();
    }
    return Default();
}

bool CChatDlg::OnGroupNoticesCommand(UINT command) {
    if (command != kGroupNoticesCommand) {
        return false;
    }
    const bool on = !GroupNoticeChoices().IsOn(m_contactKey);
    GroupNoticeChoices().Set(m_contactKey, on);
    CheckMenuItem(GetSystemMenu(m_hWnd, FALSE), kGroupNoticesCommand,
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    return true;
}

void CChatDlg::OnCloseCommand() { DestroyWindow(); }

LRESULT CChatDlg::OnClose(WPARAM, LPARAM) {
    DestroyWindow();
    return 0;
}

// Out of the registry before the window goes, so that nothing finds a window
// that is being destroyed.
LRESULT CChatDlg::OnDestroy(WPARAM, LPARAM) {
    UnregisterChatWindow(m_hWnd);
    return Default();
}
