#pragma once
// A message box without owner window, as the platform shows it.
#include <string>

constexpr unsigned kMessageBoxIconError = 0x10;

void PlatformMessageBox(const std::string& text, const std::string& caption, unsigned flags);
