#pragma once
// One copy of the program per program folder: two copies would write the
// same history, directory and images over each other. The first copy holds
// a mutex named after its folder for as long as it runs and marks its main
// window; a later start from the same folder brings that window forward and
// ends before it writes anything.
#include <windows.h>

#include <string>

// True when no other process holds `folder` (a program folder, compared in
// any letter case and in its long form); the hold lasts until this process
// ends. False when another copy holds it.
bool HoldProgramFolder(const std::string& folder);

// The window a later start from `folder` brings forward.
void MarkProgramFolderWindow(HWND window, const std::string& folder);

// Asks the copy that holds `folder` to bring its window forward, waiting a
// few seconds for its window while that copy is still starting; false when
// no marked window came.
bool BringHolderForward(const std::string& folder);

// The message a later start posts to the marked window.
UINT AnotherCopyStartedMessage();
