// The native build has no windows: a message box is written to standard error.
#include "platform/message_box.h"

#include <cstdio>

void PlatformMessageBox(const std::string& text, const std::string& caption, unsigned flags, const void*) {
    std::fprintf(stderr, "[%s] %s (flags 0x%x)\n", caption.c_str(), text.c_str(), flags);
}
