#pragma once
// Where an incoming message goes: the open chat window of the sender (found
// by its user name among the open chat windows), or the main window, which
// opens it for the first row with that user name. A sender in no row reaches
// no window.
#include <windows.h>

#include <string>

class CListViewCtrl;

// The first row whose column 2 equals userName in full (case counts), or -1.
// The row count is asked anew before each further row.
int FindContactRow(const CListViewCtrl& list, const std::string& userName);

// Runs on the sync-check thread; every hand-off is a SendMessage.
void DeliverIncomingMessage(HWND mainWindow, const std::string& fromUserName, const std::string& content);
