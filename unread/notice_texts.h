#pragma once
// The texts that tell the user of unread messages: the tray icon's tip and
// the count in a chat window's title.
#include "unread/unread_messages.h"

#include <string>

// "青岚" when nothing is unread, else "青岚 - N 条未读消息：" and the display
// names of the first three contacts that became unread, "、" between them
// and "等" after them when there are more.
std::string TrayTip(const UnreadMessages& unread);

// The window title with "(N) " in front while N messages are unread.
std::string TitleWithUnreadCount(const std::string& title, int count);
