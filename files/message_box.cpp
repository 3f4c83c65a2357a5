#include "files/message_box.h"

#include <mutex>
#include <utility>

namespace {
std::mutex handlerLock;
MessageBoxHandler handler;
thread_local const void* owner = nullptr;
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
        PlatformMessageBox(text, caption, flags, owner);
    }
}

void SetMessageBoxHandler(MessageBoxHandler newHandler) {
    std::lock_guard<std::mutex> guard(handlerLock);
    handler = std::move(newHandler);
}

ScopedMessageBoxOwner::ScopedMessageBoxOwner(const void* newOwner) : m_previous(owner) { owner = newOwner; }
ScopedMessageBoxOwner::~ScopedMessageBoxOwner() { owner = m_previous; }
