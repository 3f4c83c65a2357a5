// The answers' texts in the service's own layout. The client has no JSON
// parser: it looks for key texts, takes whole lines ("Val": n ends its line,
// a contact is a run of eight lines), and cuts string values at their closing
// quote. So the JSON answers are written with one key per line, no
// indentation, and "Key": value with one blank after the colon.
#pragma once
#include <string>

#include "sim/account.h"
#include "sim/service.h"

namespace sim {

std::string HeadImageUrl(const Person &person, const std::string &skey);
std::string GroupHeadImageUrl(const Group &group, const std::string &skey);

std::string LoginPage(const std::string &uuid);
std::string LoginPollAnswer(const LoginAnswer &answer, const std::string &redirectUrl);
std::string NewLoginPageAnswer(const LoginGrant &grant);
std::string NewLoginPageRefusal(int ret, const std::string &message);
// The people of `page`, then the saved groups (without their members).
std::string ContactListAnswer(const Account &account, const std::string &skey, const DirectoryPage &page);
// The records of these user names (groups with their members); names the
// account does not know are left out.
std::string BatchContactAnswer(const Account &account, const std::vector<std::string> &userNames,
                               const std::string &skey);
std::string StatusNotifyAnswer();
std::string InitAnswer(const Account &account, const std::vector<SyncKey> &keys, const std::string &skey);
std::string SyncAnswerText(const SyncAnswer &answer, const Account &account);
std::string SyncCheckText(const SyncCheckAnswer &answer);
std::string SendAnswer(int ret, const std::string &localId);
std::string ErrorAnswer(int ret);  // a JSON API's answer with only its BaseResponse
std::string NotLoggedInAnswer();  // ErrorAnswer(1101): without a valid session

}  // namespace sim
