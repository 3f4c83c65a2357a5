#include "directory/contact_directory.h"

#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "service/contact_requests.h"
#include "service/endpoints.h"
#include "files/file_io.h"
#include "files/file_name.h"
#include "files/jpeg_bytes.h"
#include "service/http_exchange.h"
#include "files/program_folder.h"
#include "service/request_stamps.h"
#include "service/sync_answer.h"
#include "service/value_scan.h"
#include "text/gb18030.h"

namespace {

const std::string kUserKey = KeyText("User");

std::string Join(const std::string& folder, const std::string& name) { return folder + kPathSeparator + name; }

}  // namespace

std::string InitUrl(const std::string& shortStamp) {
    return CurrentEndpoints().webOrigin + "/cgi-bin/mmwebwx-bin/webwxinit?r=" + shortStamp;
}

bool IsServicePath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return false;
    }
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string ContactFilePath() { return InProgramFolder("contact.dat"); }

std::string HeadsFolder() { return InProgramFolder("heads"); }

bool DownloadContacts(CWebSession& session) {
    ContactPage directory;
    return FetchContactDirectory(session, directory) &&
           ReplaceWholeFile(ContactFilePath(), ContactFileText(directory.texts));
}

bool ReadContactDirectory(std::vector<ContactRecord>& contacts) {
    std::string text;
    ContactPage directory;
    if (!ReadWholeFile(ContactFilePath(), text) || !ReadContactFile(text, directory)) {
        contacts.clear();
        return false;
    }
    contacts = std::move(directory.contacts);
    return true;
}

std::string HeadImagePath(const std::string& key) { return HeadImagePath(HeadsFolder(), key); }

std::string HeadImagePath(const std::string& headsFolder, const std::string& key) {
    const std::string name = SafeFileName(key);
    return name.empty() ? name : Join(headsFolder, name + ".jpg");
}

bool DownloadOwnHeadImage(CWebSession& session) {
    const std::string folder = HeadsFolder();
    MakeDirectory(folder);
    const std::string path = Join(folder, "mine.jpg");
    std::string answer;
    if (!HttpGet(session, InitUrl(ShortStamp(ReadClock())), TransferKind::Text, answer)) {
        ReplaceWholeFile(path, std::string());  // no stale image of an earlier run
        return false;
    }
    std::string url;
    std::size_t position = answer.find(kUserKey);
    if (position != std::string::npos) {
        ScanValue(answer, KeyText("HeadImgUrl"), position, 15, '"', url);
    }
    std::string image;
    if (IsServicePath(url) &&
        (!HttpGet(session, CurrentEndpoints().webOrigin + url, TransferKind::Text, image) || !IsJpegImage(image))) {
        ReplaceWholeFile(path, std::string());
        return false;
    }
    return ReplaceWholeFile(path, image);
}

bool FetchOwnProfile(CWebSession& session, OwnProfile& own) {
    std::string answer;
    // Without whole keys the sync check could not begin: an answer cut short
    // is no profile either.
    SyncKeys keys;
    if (!HttpGet(session, InitUrl(ShortStamp(ReadClock())), TransferKind::Text, answer) ||
        !ReadSyncKeys(answer, keys)) {
        return false;
    }
    const std::size_t user = answer.find(kUserKey);
    if (user != std::string::npos) {
        ScanProfileChain(answer, user, own.profile);
    } else {
        own.profile.sex += MapSex(std::string());
    }
    own.syncKeys = keys;
    own.recentGroups = ReadRecentGroups(answer);
    return true;
}

void StoreOwnProfile(CWebSession& session, const OwnProfile& own) {
    const CUserProfile& profile = own.profile;
    session.uin = profile.uin;
    session.userName = profile.userName;
    session.nickName = profile.nickName;
    session.headImgUrl = profile.headImgUrl;
    session.remarkName = profile.remarkName;
    session.sex = profile.sex;
    session.signature = profile.signature;
    session.province = profile.province;
    session.city = profile.city;
    session.BeginLogin(own.syncKeys);
}

bool LoadOwnProfile(CWebSession& session, CUserProfile& profile) {
    OwnProfile own;
    own.profile = profile;
    if (!FetchOwnProfile(session, own)) {
        return false;
    }
    StoreOwnProfile(session, own);
    profile = own.profile;
    return true;
}
