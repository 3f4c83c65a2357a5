/*
 * Shows the box through MessageBoxW after converting both texts to UTF-16, and returns once it is
 * dismissed.
 */
#include "platform/message_box.h"

#include <windows.h>

#include "text/gb18030.h"

void PlatformMessageBox(const std::string& text, const std::string& caption, unsigned flags, const void* owner) {
    MessageBoxW(static_cast<HWND>(const_cast<void*>(owner)), Gb18030ToWide(text).c_str(), Gb18030ToWide(caption).c_str(), flags);
}
