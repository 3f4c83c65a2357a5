#pragma once
// The contact directory as the service gave it at the last login: contact.dat
// in the program folder holds every record of its pages, in GB18030, as one
// answer. The session's contacts (directory/contact_book.h) are read from it;
// the own profile and its head image come from webwxinit.
#include <string>
#include <vector>

#include "directory/contact_record.h"
#include "service/user_profile.h"
#include "service/web_session.h"

// Fetches the directory page by page and, only when every page came whole,
// writes it to contact.dat (through a temporary file beside it). False when
// it could not be had whole or not written: contact.dat is then as it was.
bool DownloadContacts(CWebSession& session);

// The contacts of contact.dat, in its order. False, and none, when it is
// missing or not whole.
bool ReadContactDirectory(std::vector<ContactRecord>& contacts);

// The head-image file of a contact: heads/<key>.jpg in the program folder
// (the key as a safe file name); empty for an empty key.
std::string HeadImagePath(const std::string& key);
// The same in a heads folder asked for once, for many keys.
std::string HeadImagePath(const std::string& headsFolder, const std::string& key);

// Downloads the user's own head image to heads/mine.jpg, whole (through a
// temporary file beside it). When it cannot be had, mine.jpg becomes empty,
// so that no image of an earlier run's account stays.
bool DownloadOwnHeadImage(CWebSession& session);

// What webwxinit gives: the profile and the first sync key values.
struct OwnProfile {
    CUserProfile profile;
    SyncKeys syncKeys;
    std::vector<std::string> recentGroups;  // groups among the recent chats, saved or not
};
// GETs webwxinit and reads it; touches nothing of the session but its
// transport, so it may run on a worker. False when the request could not be
// made or the answer holds no whole SyncKey object.
bool FetchOwnProfile(CWebSession& session, OwnProfile& own);
// Copies the profile into the session and begins the login with its sync
// keys.
void StoreOwnProfile(CWebSession& session, const OwnProfile& own);
// Both in one: fills the profile, copies it into the session and sets the
// sync keys. False when the request could not be made; nothing changes.
bool LoadOwnProfile(CWebSession& session, CUserProfile& profile);

// The request URLs.
std::string InitUrl(const std::string& shortStamp);
// Only a plain path on WebOrigin is requested: it begins with "/" and holds
// no blank or control character.
bool IsServicePath(const std::string& path);

// Paths in the program folder.
std::string ContactFilePath();
std::string HeadsFolder();
