#pragma once
// Whether a group's message mentions the user: "@" and one of the user's
// names there (the name in that group, the own nickname), followed by the
// four-per-em space U+2005 the phones put after a mention, a blank, a line
// break, or the end of the text. Texts are the program's GB18030; a match
// counts only where a character begins.
#include <string>
#include <vector>

bool MentionsUser(const std::string& text, const std::vector<std::string>& ownNames);
