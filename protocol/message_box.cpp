#include "protocol/message_box.h"

#include <mutex>
#include <utility>

namespace {
std::mutex handlerLock;
MessageBoxHandler handler;
}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxHandler show;
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        show = handler;
    }
    if (show) {
        show(text, caption, flags);
    } else {
        PlatformMessageBox(text, caption, flags);
    }
}

void SetMessageBoxHandler(MessageBoxHandler newHandler) {
    std::lock_guard<std::mutex> guard(handlerLock);
    handler = std::move(newHandler);
}
