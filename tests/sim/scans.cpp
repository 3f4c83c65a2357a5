/*
 * Pulls values out of raw answer text by looking for key texts and stop characters. ScanValue
 * carries the chained readers: it moves a position forward from key to key, so ScanProfile and
 * ScanMessages depend on the order in which the keys stand. ReadContactGroups and ValValues go by
 * line ends instead. Escapes are decoded after cutting, because a decoded quote would look like
 * the end of a value.
 */
#include "tests/sim/scans.h"

#include <nlohmann/json.hpp>

namespace simtest {

std::string Cut(const std::string &text, const std::string &marker, char stop) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  const size_t begin = at + marker.size();
  const size_t end = text.find(stop, begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The skip counts from the start of the key, so it covers key, space and opening quote: 12 for
// "Content": is 10 + 1 + 1. On false, pos and value stay untouched.
bool ScanValue(const std::string &text, const std::string &key, size_t &pos, size_t skip, char stop,
               std::string &value) {
  const size_t at = text.find(key, pos);
  if (at == std::string::npos || at + skip > text.size()) return false;
  size_t end = at + skip;
  while (end < text.size() && text[end] != stop) end += (stop == '"' && text[end] == '\\') ? 2 : 1;
  // A backslash as the last character makes the two-character step overshoot the text.
  end = std::min(end, text.size());
  value = text.substr(at + skip, end - at - skip);
  pos = end;
  return true;
}

// Wraps the value in quotes and parses it as a JSON string with exceptions off, so a bad escape or
// a bare quote yields the marker text instead of a throw.
std::string DecodeEscapes(const std::string &value) {
  const auto j = nlohmann::json::parse("\"" + value + "\"", nullptr, false);
  return j.is_string() ? j.get<std::string>() : "<invalid escapes: " + value + ">";
}

std::vector<std::string> ScanProfile(const std::string &text, size_t pos) {
  struct Step {
    const char *key;
    char stop;
  };
  static const Step kChain[] = {{"\"Uin\":", ','},        {"\"UserName\":", '"'}, {"\"NickName\":", '"'},
                                {"\"HeadImgUrl\":", '"'}, {"\"RemarkName\":", '"'}, {"\"Sex\":", ','},
                                {"\"Signature\":", '"'},  {"\"Province\":", '"'}, {"\"City\":", '"'}};
  std::vector<std::string> fields;
  for (const Step &s : kChain) {
    std::string v;
    const size_t skip = std::string(s.key).size() + 1 + (s.stop == '"' ? 1 : 0);
    // A missing key gives an empty field and leaves pos alone, so later keys are still searched
    // and the result keeps nine entries.
    if (!ScanValue(text, s.key, pos, skip, s.stop, v)) v.clear();
    fields.push_back(s.stop == '"' ? DecodeEscapes(v) : v);
  }
  return fields;
}

std::vector<std::string> ValValues(const std::string &text, size_t max) {
  std::vector<std::string> values;
  const std::string key = "\"Val\": ";
  size_t at = text.find(key);
  while (at != std::string::npos && values.size() < max) {
    const size_t lf = text.find('\n', at);
    // Whatever precedes the LF stays in the value, including a comma or CR.
    values.push_back(text.substr(at + key.size(), lf == std::string::npos ? std::string::npos : lf - at - key.size()));
    if (lf == std::string::npos) break;
    at = text.find(key, lf);
  }
  return values;
}

namespace {

// The search restarts at the front after each cut, so pieces that join up are removed too. The
// text to remove must not be empty.
std::string RemoveAll(std::string s, const std::string &what) {
  for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
  return s;
}

// For key UserName, "UserName": "@ab", becomes @ab.
std::string StringLine(const std::string &line, const std::string &key) {
  std::string v = line;
  const std::string prefix = "\"" + key + "\": \"";
  const size_t at = v.find(prefix);
  if (at != std::string::npos) v.erase(at, prefix.size());
  return DecodeEscapes(RemoveAll(v, "\","));
}

}  // namespace

std::vector<ContactLines> ReadContactGroups(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = lf + 1;
  }
  std::vector<ContactLines> groups;
  auto at = [&](size_t i) { return i < lines.size() ? lines[i] : std::string(); };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("\"Uin\": ") == std::string::npos) continue;
    ContactLines c;
    c.uin = RemoveAll(RemoveAll(lines[i], "\"Uin\": "), ",");
    c.userName = StringLine(at(i + 1), "UserName");
    c.nickName = StringLine(at(i + 2), "NickName");
    c.headImgUrl = StringLine(at(i + 3), "HeadImgUrl");
    c.remarkName = StringLine(at(i + 7), "RemarkName");
    groups.push_back(c);
    i += 7;
  }
  return groups;
}

// A message whose MsgType or Content is missing ends the scan and is not added.
std::vector<SyncedMessage> ScanMessages(const std::string &text) {
  std::vector<SyncedMessage> messages;
  size_t pos = 0;
  SyncedMessage m;
  while (ScanValue(text, "\"FromUserName\":", pos, 17, '"', m.from)) {
    if (!ScanValue(text, "\"MsgType\":", pos, 11, ',', m.type) ||
        !ScanValue(text, "\"Content\":", pos, 12, '"', m.content))
      break;
    m.from = DecodeEscapes(m.from);
    m.content = DecodeEscapes(m.content);
    messages.push_back(m);
  }
  return messages;
}

}  // namespace simtest
