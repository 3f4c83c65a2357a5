#pragma once
// A message in a group comes from the group itself: its content names the
// member who wrote it in front of the text, as "@member:<br/>text". The
// program shows and stores the member's name and the text without that
// prefix. Texts are the program's GB18030.
#include <string>

struct GroupMessageParts {
    std::string senderUserName;  // "@…"; empty when the content names no member
    std::string text;            // the content without the member's prefix
};

// Splits at the first ":<br/>" when the content begins with a user name
// ("@", then no blank or line break up to the colon). Any other content
// (a notice of the service, a message of the user's own from the phone)
// comes back whole with no sender.
GroupMessageParts SplitGroupContent(const std::string& content);

// A group's user name begins with "@@"; a person's with a single "@".
bool IsGroupUserName(const std::string& userName);
