#pragma once
// A message box as the platform shows it, owned by the given window (a
// platform window handle, opaque here) or by none.
#include <string>

constexpr unsigned kMessageBoxIconError = 0x10;

void PlatformMessageBox(const std::string& text, const std::string& caption, unsigned flags,
                        const void* owner = nullptr);
