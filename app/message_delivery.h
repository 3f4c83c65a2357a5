#pragma once
// Where an incoming message goes: the open chat window of the sender (found
// by its user name among the open chat windows), or the main window, which
// opens it for the first row with that user name. A sender in no row (the
// sync answer's contact news put every sender in a row while the windows
// are there) is stored in its record's history, or under its user name. A
// kind of message that is not shown (status messages) reaches no window.
#include <windows.h>

#include <string>

#include "service/messaging.h"

class CWXListCtrl;
struct CIncomingMsg;

// The main window's contact list, whose rows a delivery reads; nullptr when
// there is none. Asked on the window thread, while the main window is there:
// the list object itself lives until the process ends.
const CWXListCtrl* ContactListOf(HWND mainWindow);

// Runs on a worker (the sync check, a send's follow-up sync); every hand-off
// is a SendMessage. The sender's row is read from `contacts` itself, so a
// message still comes through while the program ends and the windows have
// gone (`mainWindow` may be nullptr then). A window found that goes before it
// gets the message leaves it to the main window, which opens one anew; a
// message that no window takes is stored in the contact's history, shown when
// its window opens next. Nothing is lost and no record is left behind.
// The text delivered is the one its kind shows (a marker for a picture ...).
// A group's message shows the member who wrote it in its header and its
// text without the member's prefix; the user's own from the phone goes to
// the chat it was sent to, as the user's own; a revoke of a message shown in
// this login adds the service's notice to that message's chat, and nothing
// otherwise. `login` is the login whose cycle took the message.
void DeliverIncomingMessage(HWND mainWindow, const CWXListCtrl& contacts, const LoginIdentity& login,
                            const SyncedMessage& message);

// The name of an incoming record's header.
std::string IncomingHeaderName(const CIncomingMsg& message);

// Stores the message in its sender's history without a window, as
// DeliverIncomingMessage would when no window takes it: for the program's
// end, when what has come must be stored at once.
void StoreIncomingMessage(const CWXListCtrl& contacts, const LoginIdentity& login, const SyncedMessage& message);

// Stores a message that reached no window in the history of `contactKey`
// (the row's local key), as its chat window would have.
void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey);
