#pragma once
// Text across the window boundary. The program's text is GB18030; every
// window is a Unicode window and takes and gives UTF-16. Whatever puts text
// into a window or reads it back (titles, statics, list rows, the message
// view, the input box, menus, message boxes, the tray) converts here or with
// Gb18030ToWide / WideToGb18030, and calls the W function, so that no text
// depends on the system's code page. Lines the program draws itself go
// through DrawTextLine (ui/text_line.h).
#include <windows.h>

#include <string>

#include "text/gb18030.h"

// The text of any window (also another process's edit controls: it asks with
// WM_GETTEXT).
std::string WindowText(HWND window);
void SetWindowTextOf(HWND window, const std::string& text);
// The text of a dialog's control.
void SetDlgItemTextOf(HWND dialog, int id, const std::string& text);

// A message box with the program's texts; what MessageBoxW returns.
int MessageBoxText(HWND owner, const std::string& text, const std::string& caption, UINT type);

// A menu item with the program's text.
bool AppendMenuText(HMENU menu, UINT flags, UINT_PTR id, const std::string& text);

// Copies `text` into a fixed UTF-16 field of `capacity` units (the tray's
// tip and balloon texts), cut before a character that does not fit whole.
void CopyToWideField(wchar_t* field, std::size_t capacity, const std::string& text);
