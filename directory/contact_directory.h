#pragma once
// The contact directory: contact.dat in the program folder holds the
// webwxgetcontact answer in GB18030, one key per line. The
// contact list is filled from it, head images are fetched by the Uins in it,
// and chat windows look contacts up in it.
#include <string>
#include <vector>

#include "service/user_profile.h"
#include "service/web_session.h"

// Five lists in parallel, one entry per contact, in file order.
struct ContactDirectory {
    std::vector<std::string> uins, userNames, nickNames, headImgUrls, remarkNames;
};

// GETs the contact list and writes it, converted to GB18030, to
// contact.dat. False when the request could not be made or the file not
// written; an earlier contact.dat is then left as it was.
bool DownloadContacts(CWebSession& session);

// Reads contact.dat into the lists (appended) and notes where each contact's
// part of it begins, for LookupContact. False when it cannot be opened; the
// lists then stay as they were.
bool ReadContactDirectory(ContactDirectory& directory);
// The reading itself, over the file's text: groups of eight lines starting
// at a line holding `"Uin": `; a group cut short by the end gets empty values.
void ParseContactDirectory(const std::string& fileText, ContactDirectory& directory);

// The head-image file of a contact: heads/<Uin>.jpg in the program folder;
// empty for a Uin that names no file.
std::string HeadImagePath(const std::string& uin);
// The same in a heads folder asked for once, for many Uins.
std::string HeadImagePath(const std::string& headsFolder, const std::string& uin);

// Downloads the user's own head image to heads/mine.jpg, whole (through a
// temporary file beside it). When it cannot be had, mine.jpg becomes empty,
// so that no image of an earlier run's account stays.
bool DownloadOwnHeadImage(CWebSession& session);

// What webwxinit gives: the profile and the first sync key values.
struct OwnProfile {
    CUserProfile profile;
    SyncKeys syncKeys;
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

// Fills the profile of the contact with exactly this Uin from contact.dat and
// returns 1; when contact.dat cannot be opened, shows "数据丢失，请重新登录。"
// and returns 0 with the record as it was. Once the file has been read (here
// or by ReadContactDirectory) only the contact's part of it is read again,
// with the same outcome as the whole file's; DownloadContacts forgets where
// the parts are.
int LookupContact(CUserProfile& profile, const std::string& uin);
// The lookup itself, over the text of contact.dat.
void FindContactProfile(const std::string& fileText, const std::string& uin, CUserProfile& profile);

// The request URLs.
std::string ContactListUrl(const std::string& shortStamp);
std::string InitUrl(const std::string& shortStamp);
// Only a plain path on WebOrigin is requested: it begins with "/" and holds
// no blank or control character.
bool IsServicePath(const std::string& path);

// Paths in the program folder.
std::string ContactFilePath();
std::string HeadsFolder();
