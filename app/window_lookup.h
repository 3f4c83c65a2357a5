#pragma once
// The program finds its windows by their exact titles: the login window by
// "扫描二维码", a chat window by "与 <name> 微信".
#include <windows.h>

#include <string>

// The top-level window of this process with exactly this title, or nullptr.
// A window of another program with the same title is never ours to send
// records to.
HWND FindProgramWindow(const std::string& title);
