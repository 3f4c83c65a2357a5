#pragma once
// Where Ctrl+Tab (forward) and Ctrl+Shift+Tab go from a chat window: while
// other chat windows have unread messages, to the one that became unread
// first (forward) or last; else to the next or previous open window, round
// in the order they were opened. Windows are known by their contacts' user
// names. Empty when there is nowhere else to go.
#include <string>
#include <vector>

#include "unread/unread_messages.h"

std::string NextChatToVisit(const std::vector<std::string>& open, const UnreadMessages& unread,
                            const std::string& current, bool forward);
