#pragma once
// Where an incoming message goes: the open chat window of the sender (found
// by its user name among the open chat windows), or the main window, which
// opens it for the first row with that user name. A sender in no row reaches
// no window, and neither does a kind of message that is not shown (status
// messages).
#include <windows.h>

#include <string>

#include "protocol/messaging.h"

struct CIncomingMsg;

// Runs on the sync-check thread; every hand-off is a SendMessage. A window
// found that goes before it gets the message leaves it to the main window,
// which opens one anew; a message that no window takes is stored in the
// contact's history, shown when its window opens next. Nothing is lost and
// no record is left behind.
// The text delivered is the one its kind shows (a marker for a picture ...).
void DeliverIncomingMessage(HWND mainWindow, const SyncedMessage& message);

// Stores a message that reached no window in the history of `contactKey`
// (the row's Uin), as its chat window would have.
void StoreUndelivered(const CIncomingMsg& message, const std::string& contactKey);
