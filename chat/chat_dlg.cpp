#include "chat/chat_dlg.h"

#include <cstring>
#include <memory>

#include "app/window_messages.h"
#include "chat/chat_history.h"
#include "contacts/row_model.h"
#include "protocol/contact_directory.h"
#include "protocol/messaging.h"
#include "protocol/user_profile.h"
#include "protocol/web_session.h"
#include "res/resource.h"

namespace {

// How the two pieces of a record look: header and content, own and incoming.
const COLORREF kOwnHeader = RGB(0, 0, 255);
const COLORREF kOwnContent = RGB(80, 80, 80);
const COLORREF kIncomingHeader = RGB(255, 0, 0);
const COLORREF kIncomingContent = RGB(0, 0, 0);
const LONG kHeaderTwips = 200;
const LONG kContentTwips = 220;

std::string ControlText(HWND control) {
    std::string text(GetWindowTextLengthA(control) + 1, '\0');
    text.resize(GetWindowTextA(control, &text[0], int(text.size())));
    return text;
}

}  // namespace

CChatDlg::CChatDlg() : CDialogBase(IDD_CHAT) {}

const CWindow::MessageMap& CChatDlg::GetMessageMap() const {
    static const MessageMap map = {
        MapCommand(IDOK, BN_CLICKED, &CChatDlg::OnSend),
        MapMessage(WM_CHAT_INCOMING, &CChatDlg::OnIncoming),
        MapCommand(IDCANCEL, BN_CLICKED, &CChatDlg::OnCloseCommand),
        MapMessage(WM_CLOSE, &CChatDlg::OnClose),
    };
    return map;
}

BOOL CChatDlg::OnInitDialog() {
    RECT rect;
    GetClientRect(m_hWnd, &rect);
    rect.left += 10;
    rect.top += 10;
    rect.right -= 10;
    rect.bottom -= 120;
    m_view.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, rect, m_hWnd,
                  IDC_MESSAGE_VIEW);
    m_view.m_contactKey = m_contactKey;
    m_view.SendMessage(WM_SETFONT, WPARAM(SendMessage(WM_GETFONT)), TRUE);

    // A failed lookup has told the user already; the window goes on with
    // empty names.
    CUserProfile contact;
    LookupContact(contact, m_contactKey);
    SetWindowText(ChatWindowTitle(contact.remarkName.empty() ? contact.nickName : contact.remarkName));

    for (const ChatRecord& record : LoadChatHistory(m_contactKey)) {
        ShowRecord(record.own, record.header, record.text);
    }
    return TRUE;  // the focus goes to "发送(&S)"
}

void CChatDlg::PostNcDestroy() { delete this; }

void CChatDlg::AppendText(const std::string& text, COLORREF colour, LONG heightTwips) {
    CHARFORMATA format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;  // no effects: the colour is not automatic
    format.yHeight = heightTwips;
    format.crTextColor = colour;
    std::strcpy(format.szFaceName, "宋体");
    HWND view = m_view.GetSafeHwnd();
    m_view.SetSel(GetWindowTextLengthA(view), -1);
    m_view.SetSelectionCharFormat(format);
    m_view.ReplaceSel(text, false);

    // How many lines the visible area spans.
    RECT client;
    GetClientRect(view, &client);
    POINTL topLeft{0, 0};
    POINTL bottomRight{client.right, client.bottom};
    const LRESULT first = m_view.SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&topLeft));
    LRESULT last = m_view.SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottomRight));
    if (last < 0) {
        last = m_view.SendMessage(WM_GETTEXTLENGTH);
    }
    const int visibleLines = int(m_view.SendMessage(EM_EXLINEFROMCHAR, 0, last)) -
                             int(m_view.SendMessage(EM_EXLINEFROMCHAR, 0, first));
    // While the user reads or selects in the view its position stays.
    if (GetFocus() != view) {
        m_view.LineScroll(0x7FFFFFFF);
        m_view.LineScroll(1 - visibleLines);
    }
}

void CChatDlg::ShowRecord(bool own, const std::string& header, const std::string& text) {
    AppendText(header + "\r\n", own ? kOwnHeader : kIncomingHeader, kHeaderTwips);
    AppendText("  " + text + "\r\n", own ? kOwnContent : kIncomingContent, kContentTwips);
}

void CChatDlg::OnSend() {
    HWND input = GetDlgItem(IDC_CHAT_INPUT);
    const std::string text = ControlText(input);
    if (text.empty()) {
        return;
    }
    // The lookup still runs (it tells the user when contact.dat is gone); the
    // message goes to the row this window was opened for, so that contacts
    // sharing a Uin never get each other's messages.
    CUserProfile contact;
    LookupContact(contact, m_contactKey);
    if (!SendTextMessage(*m_pSession, m_userName, text)) {
        MessageBoxA(m_hWnd, "发送失败", "", MB_ICONERROR);
        return;  // the text stays for another try
    }
    const std::string header = FormatHistoryHeader(m_pSession->nickName, ReadClock());
    ShowRecord(true, header, text);
    ::SetWindowTextA(input, "");
    // A history that cannot be written leaves the message shown and the window working.
    AppendChatHistory(m_contactKey, true, header, text);
}

LRESULT CChatDlg::OnIncoming(WPARAM, LPARAM lParam) {
    const std::unique_ptr<CIncomingMsg> message(reinterpret_cast<CIncomingMsg*>(lParam));
    if (!message) {
        return 0;
    }
    const std::string header = FormatHistoryHeader(message->displayName, ReadClock());
    ShowRecord(false, header, message->content);
    AppendChatHistory(m_contactKey, false, header, message->content);
    return 0;
}

void CChatDlg::OnCloseCommand() { DestroyWindow(); }

LRESULT CChatDlg::OnClose(WPARAM, LPARAM) {
    DestroyWindow();
    return 0;
}
