#pragma once
// The contact list's row model. Column 0 holds nickname + "||||" + remark
// name, column 1 the contact's local key, column 2 its user name.
#include <string>
#include <vector>

struct RowNames {
    std::string nickname;  // the text before the first "||||"
    std::string remark;    // the text with every (nickname + "||||") removed
};

std::string MakeColumn0(const std::string& nickname, const std::string& remarkName);
RowNames SplitColumn0(const std::string& column0);
// The remark part when it is not empty, else the nickname part.
std::string RowDisplayName(const std::string& column0);
// "与 " + display name + " 微信": the title of a contact's chat window.
std::string ChatWindowTitle(const std::string& displayName);

// A contact as a row names it: column 2, column 1, and the display name.
struct RowContact {
    std::string userName, key, displayName;
};
// The row of a contact in the list of a new session: the first row with the
// same user name, else with the same key and display name, else with the
// same key (the service names every contact anew at each login). -1 when none fits.
int FindContactAgain(const std::vector<RowContact>& rows, const RowContact& contact);
