#pragma once
// The login window is found by its exact title, "扫描二维码". (Chat windows
// are found by their contact: chat/chat_windows.h.)
#include <windows.h>

#include <string>

// The top-level window of this process with exactly this title, or nullptr.
// A window of another program with the same title is never ours to send
// records to.
HWND FindProgramWindow(const std::string& title);
