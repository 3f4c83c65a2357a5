// The program's ways of reading the service's answers, written out here so
// that the tests read the simulator's answers exactly as the program will:
// key texts, cut rules and line rules, no JSON parser.
#pragma once
#include <string>
#include <vector>

namespace simtest {

// Marker, value up to the stop character (or the end).
std::string Cut(const std::string &text, const std::string &marker, char stop);

// A key scan: from `pos`, find `key`, skip `skip` characters, read to the
// stop character (a double quote stop honours backslash escapes). Moves
// `pos` to the stop character. Returns false when the key is missing.
bool ScanValue(const std::string &text, const std::string &key, size_t &pos, size_t skip, char stop,
               std::string &value);

// JSON string escapes decoded to UTF-8.
std::string DecodeEscapes(const std::string &value);

// The nine profile fields of the chain Uin .. City, decoded, from `pos`.
std::vector<std::string> ScanProfile(const std::string &text, size_t pos);

// The first `max` values of the "Val": rule: text after `"Val": ` up to LF.
std::vector<std::string> ValValues(const std::string &text, size_t max = 3);

struct ContactLines {
  std::string uin, userName, nickName, headImgUrl, remarkName;
};
// contact.dat's reading: a group of eight lines starts at each line holding
// `"Uin": `; lines 1-4 and 8 give the values (line rules, then escapes decoded).
std::vector<ContactLines> ReadContactGroups(const std::string &text);

struct SyncedMessage {
  std::string from, type, content;
};
// Every message of a sync answer, in order: FromUserName, MsgType, Content
// scanned as a chain from each FromUserName.
std::vector<SyncedMessage> ScanMessages(const std::string &text);

}  // namespace simtest
