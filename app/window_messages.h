#pragma once
// The window messages that carry work between the program's threads and
// windows, and the records that travel with them. Every one of them is sent
// (SendMessage), so the sender waits until the receiver has handled it;
// WM_TRAY_ICON comes from the shell, WM_SESSION_ENDED and WM_LOGIN_QR_READY
// are the program's own notes.
#include <windows.h>

#include <string>
#include <vector>

struct HeadImageJob;
struct ContactRow;

// The login has completed; lParam is the login window's CWindow.
constexpr UINT WM_LOGGED_IN = WM_USER + 101;
// An incoming message for an open chat window; lParam is a CIncomingMsg.
// Its handler answers kMessageTaken; any other answer (the window was gone
// before the message came) leaves the record with the sender.
constexpr UINT WM_CHAT_INCOMING = WM_USER + 102;
// The own profile has come after the list was filled; lParam is the
// OwnProfile (the main window's painting sends it with 0 to redraw the own
// head image).
constexpr UINT WM_CONTACTS_LOADED = WM_USER + 103;
// An incoming message for a contact without an open chat window; wParam is
// the contact's row, lParam a CIncomingMsg. Answered as WM_CHAT_INCOMING.
constexpr UINT WM_CHAT_OPEN_INCOMING = WM_USER + 104;
// What the receiver of an incoming message answers once the record is its own.
constexpr LRESULT kMessageTaken = 1;
// The notification-area icon's callback; lParam is the mouse message.
constexpr UINT WM_TRAY_ICON = WM_USER + 105;
// The notification-area icon's identifier (wParam of WM_TRAY_ICON).
constexpr UINT kTrayIconId = 100;
// Posted by the sync-check thread when the service has ended the session: the
// main window tells the user once.
constexpr UINT WM_SESSION_ENDED = WM_USER + 106;
// Sent by the login polling to the login window once a new QR code is on
// disk: wParam kQrCodeFirst for the code of a login window that opened
// without it,
// kQrCodeRefreshed for one that replaced an expired code.
constexpr UINT WM_LOGIN_QR_READY = WM_USER + 107;
constexpr WPARAM kQrCodeFirst = 0;
constexpr WPARAM kQrCodeRefreshed = 1;
// Sent by the main window to every open chat window when the session has
// ended: nothing is sent until the window is bound to a new session.
constexpr UINT WM_CHAT_LOGGED_OUT = WM_USER + 108;
// Sent by the main window to an open chat window after a new login: lParam
// is a CChatBinding with the contact's row in the new list.
constexpr UINT WM_CHAT_REBIND = WM_USER + 109;
// Sent by the login thread to the login window: the saved account's phone
// has been asked to confirm the login, no code shown.
constexpr UINT WM_LOGIN_PHONE_ASKED = WM_USER + 110;
// Sent by the login thread to the login window: the service refused the
// login; lParam is its reason (const char*, the program's text), valid
// while the message is handled. The login has ended.
constexpr UINT WM_LOGIN_REFUSED = WM_USER + 111;

// The contact directory has been read; lParam is a ContactRowsRead. The
// main window fills the list with the rows and starts fetching the head
// images.
constexpr UINT WM_CONTACT_ROWS = WM_USER + 120;
// Posted by the head-image workers: images have landed (the main window asks
// the fetcher which).
constexpr UINT WM_HEAD_IMAGES_LANDED = WM_USER + 121;
// Posted by the main window's image decoder: the own head image has been
// decoded (the main window takes it from the decoder).
constexpr UINT WM_OWN_HEAD_DECODED = WM_USER + 140;

// Sent by the worker that took a sync answer, before its messages are handed
// on: lParam is a ContactUpdate (app/contact_updates.h) the main window
// applies to the session's contacts, the rows and the open chat windows.
constexpr UINT WM_CONTACTS_CHANGED = WM_USER + 150;
// Sent by the main window to an open chat window whose contact has gone
// from the list: the window says so in a notice line and sends nothing.
constexpr UINT WM_CHAT_CONTACT_REMOVED = WM_USER + 151;
// Sent by the main window to an open chat window whose chat was read on the
// phone: its unread count goes, and nothing is told to the service.
constexpr UINT WM_CHAT_READ_ELSEWHERE = WM_USER + 152;

// Created with new by the sync-check thread; the receiver that answers
// kMessageTaken deletes it.
struct CIncomingMsg {
    std::string displayName;   // the row's display name
    std::string fromUserName;  // the chat's user name: the sender's, or the group's
    std::string content;       // the text, GB18030
    // The name in the record's header when it is not the row's: the member
    // who wrote in a group, the own nickname for the user's own message.
    std::string senderName;
    bool own = false;      // the user's own, sent from the phone: shown and stored as sent here
    bool mention = false;  // a group's message that mentions the user
    bool quiet = false;    // counted as unread only: no balloon, no blinking, no flashing
    bool notice = false;   // a line of the service (a revoke's): shown and stored, never unread
};

// Created with new by the main window; the chat window that handles
// WM_CHAT_REBIND deletes it.
struct CChatBinding {
    std::string displayName;  // the row's display name: the title
    std::string userName;     // the row's user name: sends go there
};

// lParam of WM_CONTACT_ROWS: the rows and their head images, in the same
// order, which the main window takes over (moves away).
struct ContactRowsRead {
    std::vector<ContactRow>* rows;
    std::vector<HeadImageJob>* headImages;
};
