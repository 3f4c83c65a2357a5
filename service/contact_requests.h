#pragma once
// The requests about contacts: the directory in pages (webwxgetcontact), the
// records of given user names (webwxbatchgetcontact) and the read state
// (webwxstatusnotify). Each says what it gives and how it fails; none
// touches the session's strings, so any worker may make them for a login it
// copied.
#include <string>
#include <vector>

#include "service/contact_records.h"
#include "service/web_session.h"

// The directory: asked page by page, each with the Seq of the page before
// (0 first), until a page gives Seq 0. True only when every page came whole;
// otherwise `directory` is untouched. A service that kept giving pages
// without end is given up after kMostContactPages.
constexpr int kMostContactPages = 1000;
bool FetchContactDirectory(CWebSession& session, ContactPage& directory);

// The records of these user names, at most kBatchNames a request. The
// records of the requests that came whole are appended; false when any did
// not (those names are then still unknown, to be asked again later).
// A group's member is asked with the group's EncryChatRoomId: the service
// gives someone outside the directory only so.
constexpr std::size_t kBatchNames = 50;
struct BatchName {
    BatchName(std::string name, std::string chatRoomId = {})
        : userName(std::move(name)), encryChatRoomId(std::move(chatRoomId)) {}
    std::string userName, encryChatRoomId;
};
bool FetchContacts(CWebSession& session, const LoginIdentity& login, const std::vector<BatchName>& names,
                   std::vector<ContactRecord>& contacts);

// Read state. Code 3 after webwxinit (to the own user name), Code 1 when the
// user reads a chat (to that chat's user name). The service knows the
// request by the login's pass_ticket: a login without one asks nothing.
// False then, and when the request could not be made or the service did not
// answer "Ret" 0.
constexpr int kStatusInitialised = 3, kStatusRead = 1;
bool NotifyStatus(CWebSession& session, const LoginIdentity& login, int code, const std::string& toUserName);

// Request texts. Values from the service go into URLs as UrlValue leaves
// them and into JSON strings escaped.
std::string ContactPageUrl(const std::string& shortStamp, const std::string& seq);
std::string BatchContactPath(const std::string& stamp);
std::string BatchContactBody(const LoginIdentity& login, const std::vector<BatchName>& names);
std::string StatusNotifyPath(const std::string& passTicket);
std::string StatusNotifyBody(const LoginIdentity& login, int code, const std::string& toUserName,
                             const std::string& stamp);
