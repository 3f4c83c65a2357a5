#pragma once
// The main window runs modally, and its modal loop gives the dialog keys
// (Tab, Enter, Esc, Alt + mnemonic) to the main window only. This hook of the
// user-interface thread gives them to the modeless windows too: the login
// window and the chat windows. Before them, a window with keys of its own
// (ui/shortcut_keys.h), the main window's too, is asked about each key.
void InstallModelessDialogKeys();
