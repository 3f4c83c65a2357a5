#include "platform/message_box.h"

#include <windows.h>

void PlatformMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}
