#pragma once
// The core's message boxes go through this seam, so the core stays portable
// and tests can watch them. By default they are the platform's message box
// without owner window.
#include <functional>
#include <string>

#include "platform/message_box.h"

using MessageBoxHandler = std::function<void(const std::string& text, const std::string& caption, unsigned flags)>;

void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
// An empty handler restores the platform's message box.
void SetMessageBoxHandler(MessageBoxHandler handler);
