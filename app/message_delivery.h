#pragma once
// Where an incoming message goes: the chat window of the first contact row
// whose user name is the sender's, found by its title, or the main window,
// which opens that chat window. A sender in no row reaches no window.
#include <windows.h>

#include <string>

class CListViewCtrl;

// The first row whose column 2 equals userName in full (case counts), or -1.
// The row count is asked anew before each further row.
int FindContactRow(const CListViewCtrl& list, const std::string& userName);

// Runs on the sync-check thread; every hand-off is a SendMessage.
void DeliverIncomingMessage(HWND mainWindow, const std::string& fromUserName, const std::string& content);
