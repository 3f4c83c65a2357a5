#pragma once
// The core's message boxes go through this seam, so the core stays portable
// and tests can watch them. By default they are the platform's message box,
// owned by the window a ScopedMessageBoxOwner names on the calling thread, or
// by none.
#include <functional>
#include <string>

#include "platform/message_box.h"

using MessageBoxHandler = std::function<void(const std::string& text, const std::string& caption, unsigned flags)>;

void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
// An empty handler restores the platform's message box.
void SetMessageBoxHandler(MessageBoxHandler handler);

// While it lives, the core's message boxes shown on this thread are owned by
// `owner` (a platform window handle), so that the window cannot be used
// behind them. Scopes nest.
class ScopedMessageBoxOwner {
public:
    explicit ScopedMessageBoxOwner(const void* owner);
    ~ScopedMessageBoxOwner();
    ScopedMessageBoxOwner(const ScopedMessageBoxOwner&) = delete;
    ScopedMessageBoxOwner& operator=(const ScopedMessageBoxOwner&) = delete;

private:
    const void* m_previous;
};
