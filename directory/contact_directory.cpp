#include "directory/contact_directory.h"

#include "platform/file_system.h"
#include "platform/local_clock.h"
#include "directory/contact_index.h"
#include "service/endpoints.h"
#include "files/file_io.h"
#include "files/file_name.h"
#include "service/http_exchange.h"
#include "files/message_box.h"
#include "files/program_folder.h"
#include "service/request_stamps.h"
#include "service/sync_answer.h"
#include "service/value_scan.h"
#include "text/gb18030.h"

#include <memory>
#include <mutex>

namespace {

const std::string kUinLineKey = KeyText("Uin") + " ";
const std::string kUserKey = KeyText("User");

// Lines of a group after its Uin line: 1 user name, 2 nickname, 3 head-image
// URL, 4 to 6 skipped, 7 remark name.
constexpr std::size_t kUserNameLine = 1, kNickNameLine = 2, kHeadImgUrlLine = 3, kRemarkNameLine = 7;
constexpr std::size_t kGroupLines = 8;

// The Uin of a group's first line: what follows `"Uin": `, every comma removed.
std::string UinLineValue(std::string_view line) {
    const std::size_t at = line.find(kUinLineKey);
    const std::string value(at == std::string_view::npos ? line : line.substr(at + kUinLineKey.size()));
    return ReplaceAll(value, ",", "");
}

// A string line of a group: what follows the key text, the blank and the
// opening quote (the whole line when the key is not on it), with every
// unescaped quote-and-comma pair removed and the escapes decoded. The line is
// GB18030; the scan runs on its UTF-8 form and the value goes back.
std::string StringLineValue(std::string_view line, const char* key) {
    const std::string text = Gb18030ToUtf8(line);
    const std::string search = KeyText(key) + " \"";
    const std::size_t at = text.find(search);
    const std::size_t begin = at == std::string::npos ? 0 : at + search.size();
    std::string raw;
    for (std::size_t i = begin; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            raw.append(text, i, 2);
            ++i;
        } else if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == ',') {
            ++i;
        } else {
            raw.push_back(text[i]);
        }
    }
    return Utf8ToGb18030(DecodeJsonString(raw));
}

std::string Join(const std::string& folder, const std::string& name) { return folder + kPathSeparator + name; }

// The index of the contact.dat last read (and of which file), dropped when
// it is written anew. The loader makes it, chat windows read it: guarded.
std::mutex gIndexLock;
std::string gIndexPath;
std::shared_ptr<const ContactIndex> gIndex;

void KeepIndexOf(const std::string& path, std::string_view fileText) {
    auto index = std::make_shared<const ContactIndex>(fileText);
    std::lock_guard<std::mutex> guard(gIndexLock);
    gIndexPath = path;
    gIndex = std::move(index);
}

void DropIndex() {
    std::lock_guard<std::mutex> guard(gIndexLock);
    gIndex.reset();
}

std::shared_ptr<const ContactIndex> KeptIndexOf(const std::string& path) {
    std::lock_guard<std::mutex> guard(gIndexLock);
    return path == gIndexPath ? gIndex : nullptr;
}

// A lookup reads this much of the file from its contact's line on; a
// profile reaching further is read from the whole rest.
constexpr std::size_t kLookupPart = 16384;

int ContactFileMissing() {
    ShowMessageBox("数据丢失，请重新登录。", "查询信息失败", kMessageBoxIconError);
    return 0;
}

}  // namespace

std::string ContactListUrl(const std::string& shortStamp) {
    return CurrentEndpoints().webOrigin + "/cgi-bin/mmwebwx-bin/webwxgetcontact?r=" + shortStamp;
}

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
    std::string answer;
    if (!HttpGet(session, ContactListUrl(ShortStamp(ReadClock())), TransferKind::Text, answer)) {
        return false;
    }
    // The lookups' index is of the file that is replaced now.
    DropIndex();
    return WriteWholeFile(ContactFilePath(), Utf8ToGb18030(answer));
}

void ParseContactDirectory(const std::string& fileText, ContactDirectory& directory) {
    std::vector<std::string_view> lines;
    ForEachLine(fileText, [&lines](std::string_view line) { lines.push_back(line); });
    const auto lineAt = [&lines](std::size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].find(kUinLineKey) == std::string::npos) {
            ++i;
            continue;
        }
        directory.uins.push_back(UinLineValue(lines[i]));
        directory.userNames.push_back(StringLineValue(lineAt(i + kUserNameLine), "UserName"));
        directory.nickNames.push_back(StringLineValue(lineAt(i + kNickNameLine), "NickName"));
        directory.headImgUrls.push_back(StringLineValue(lineAt(i + kHeadImgUrlLine), "HeadImgUrl"));
        directory.remarkNames.push_back(StringLineValue(lineAt(i + kRemarkNameLine), "RemarkName"));
        i += kGroupLines;
    }
}

bool ReadContactDirectory(ContactDirectory& directory) {
    std::string text;
    if (!ReadWholeFile(ContactFilePath(), text)) {
        return false;
    }
    ParseContactDirectory(text, directory);
    KeepIndexOf(ContactFilePath(), text);
    return true;
}

std::string HeadImagePath(const std::string& uin) { return HeadImagePath(HeadsFolder(), uin); }

std::string HeadImagePath(const std::string& headsFolder, const std::string& uin) {
    return NamesFile(uin) ? Join(headsFolder, uin + ".jpg") : std::string();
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
    if (IsServicePath(url) && !HttpGet(session, CurrentEndpoints().webOrigin + url, TransferKind::Text, image)) {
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

void FindContactProfile(const std::string& fileText, const std::string& uin, CUserProfile& profile) {
    const std::string text = Gb18030ToUtf8(fileText);
    const std::string key = Gb18030ToUtf8(uin);
    const std::size_t at = text.find(kUinLineKey + key + ",");
    if (at != std::string::npos) {
        ScanProfileChain(text, at, profile);
    }
}

int LookupContact(CUserProfile& profile, const std::string& uin) {
    const std::string path = ContactFilePath();
    const std::string key = Gb18030ToUtf8(uin);
    std::shared_ptr<const ContactIndex> index = KeptIndexOf(path);
    // A key with a comma is not in the index; its lookup reads the whole file.
    const std::size_t line = index && key.find(',') == std::string::npos ? index->LineOf(key) : std::string::npos;
    std::string part;
    std::size_t fileSize = 0;
    if (!ReadFilePart(path, line, line == std::string::npos ? 0 : kLookupPart, part, fileSize)) {
        return ContactFileMissing();
    }
    if (index && fileSize == index->TextSize() && key.find(',') == std::string::npos) {
        if (line == std::string::npos) {
            return 1;  // no such Uin
        }
        // The part ends at a line's end, unless it reaches the file's end.
        const bool toTheEnd = line + part.size() >= fileSize;
        const std::size_t lastLf = part.rfind('\n');
        if (!toTheEnd && lastLf != std::string::npos) {
            part.resize(lastLf + 1);
        }
        const std::string text = Gb18030ToUtf8(part);
        const std::size_t at = text.find(kUinLineKey + key + ",");
        CUserProfile found = profile;
        if (at != std::string::npos && (ScanProfileChain(text, at, found) || toTheEnd)) {
            profile = std::move(found);
            return 1;
        }
        std::size_t unused = 0;
        ReadFilePart(path, line, fileSize - line, part, unused);
        FindContactProfile(part, uin, profile);
        return 1;
    }
    // Not read yet, or written anew since.
    std::string text;
    if (!ReadWholeFile(path, text)) {
        return ContactFileMissing();
    }
    KeepIndexOf(path, text);
    FindContactProfile(text, uin, profile);
    return 1;
}
