#pragma once
// Where an incoming message goes: the open chat window of the sender (found
// by its user name among the open chat windows), or the main window, which
// opens it for the first row with that user name. A sender in no row reaches
// no window, and neither does a kind of message that is not shown (status
// messages).
#include <windows.h>

#include <string>

#include "protocol/messaging.h"

// Runs on the sync-check thread; every hand-off is a SendMessage.
// The text delivered is the one its kind shows (a marker for a picture ...).
void DeliverIncomingMessage(HWND mainWindow, const SyncedMessage& message);
