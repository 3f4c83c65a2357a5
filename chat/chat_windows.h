#pragma once
// The program's open chat windows, each registered under its contact's user
// name (column 2 of the contact's row) for as long as its window exists. This
// is how the program finds a contact's chat window: never by title text,
// which another window may carry and which need not stay the same.
//
// Chat windows register and unregister themselves on the user-interface
// thread; lookups may come from any thread (the sync check delivers from its
// own). A handle found may be gone by the time it is used; a SendMessage to
// it then fails and returns 0.
#include <windows.h>

#include <string>
#include <vector>

struct OpenChatWindow {
    std::string userName;
    HWND window;
};

// The open chat window of this user name, or nullptr.
HWND FindChatWindow(const std::string& userName);

// At most one window per user name: false, and nothing changes, when the
// name has one already or the window is registered under another name.
bool RegisterChatWindow(const std::string& userName, HWND window);

// Nothing happens for a window that is not registered.
void UnregisterChatWindow(HWND window);

// Every open chat window, in the order they were registered.
std::vector<OpenChatWindow> OpenChatWindows();
