#include "sim/layouts.h"

#include <ctime>

#include <nlohmann/json.hpp>

namespace sim {
namespace {

using Json = nlohmann::ordered_json;

// Indent 0: a line per key and per array element, "key": value, no leading
// blanks. Invalid UTF-8 never reaches here; replace rather than throw anyway.
std::string Pretty(const Json &j) {
  return j.dump(0, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// A braced list of pairs that each start with a string becomes an object, not an array.
Json BaseResponse(int ret) { return Json{{"Ret", ret}, {"ErrMsg", ""}}; }

Json SyncKeyObject(const std::vector<SyncKey> &keys) {
  // Made an array explicitly, so that an empty key list is written as [] and not as null.
  Json list = Json::array();
  for (const SyncKey &k : keys) list.push_back(Json{{"Key", k.key}, {"Val", k.val}});  // Val last: ends its line
  return Json{{"Count", keys.size()}, {"List", list}};
}

Json ContactObject(const Account &a, const Person &p, const std::string &skey) {
  Json c;
  c["Uin"] = a.ServedUin(p);
  c["UserName"] = p.userName;
  c["NickName"] = p.nickName;
  c["HeadImgUrl"] = HeadImageUrl(p, skey);
  c["ContactFlag"] = 3;
  c["MemberCount"] = 0;
  c["MemberList"] = Json::array();
  c["RemarkName"] = p.remarkName;
  c["HideInputBarFlag"] = 0;
  c["Sex"] = p.sex;
  c["Signature"] = p.signature;
  c["VerifyFlag"] = p.verifyFlag;
  c["OwnerUin"] = 0;
  c["PYInitial"] = "";
  c["PYQuanPin"] = "";
  c["RemarkPYInitial"] = "";
  c["RemarkPYQuanPin"] = "";
  c["StarFriend"] = 0;
  c["AppAccountFlag"] = 0;
  c["Statues"] = 0;
  c["AttrStatus"] = p.attrStatus;
  c["Province"] = p.province;
  c["City"] = p.city;
  c["Alias"] = "";
  c["SnsFlag"] = 17;
  c["UniFriend"] = 0;
  c["DisplayName"] = "";
  c["ChatRoomId"] = 0;
  c["KeyWord"] = "";
  c["EncryChatRoomId"] = "";
  c["IsOwner"] = 0;
  return c;
}

// A group member as the service lists one: no head image URL (the client
// builds it with the group's EncryChatRoomId), Uin 0.
Json MemberObject(const Account &a, const Member &m) {
  const Person &p = a.PersonOf(m);
  Json j;
  j["Uin"] = 0;
  j["UserName"] = p.userName;
  j["NickName"] = p.nickName;
  j["AttrStatus"] = p.attrStatus;
  j["PYInitial"] = "";
  j["PYQuanPin"] = "";
  j["RemarkPYInitial"] = "";
  j["RemarkPYQuanPin"] = "";
  j["MemberStatus"] = 0;
  j["DisplayName"] = m.displayName;
  j["KeyWord"] = "";
  return j;
}

// A group's record, its first eight lines in the order of a person's; the
// directory lists saved groups without their members.
Json GroupObject(const Account &a, const Group &g, const std::string &skey, bool withMembers) {
  Json members = Json::array();
  if (withMembers)
    for (const Member &m : g.members) members.push_back(MemberObject(a, m));
  Json c;
  c["Uin"] = 0;
  c["UserName"] = g.userName;
  c["NickName"] = g.nickName;
  c["HeadImgUrl"] = GroupHeadImageUrl(g, skey);
  c["ContactFlag"] = g.saved ? 3 : 2;
  c["MemberCount"] = g.members.size();
  c["MemberList"] = members;
  c["RemarkName"] = "";
  c["HideInputBarFlag"] = 0;
  c["Sex"] = 0;
  c["Signature"] = "";
  c["VerifyFlag"] = 0;
  c["OwnerUin"] = 0;
  c["PYInitial"] = "";
  c["PYQuanPin"] = "";
  c["RemarkPYInitial"] = "";
  c["RemarkPYQuanPin"] = "";
  c["StarFriend"] = 0;
  c["AppAccountFlag"] = 0;
  c["Statues"] = g.saved ? 1 : 0;
  c["AttrStatus"] = 0;
  c["Province"] = "";
  c["City"] = "";
  c["Alias"] = "";
  c["SnsFlag"] = 0;
  c["UniFriend"] = 0;
  c["DisplayName"] = "";
  c["ChatRoomId"] = 0;
  c["KeyWord"] = "";
  c["EncryChatRoomId"] = g.encryChatRoomId;
  c["IsOwner"] = 0;
  return c;
}

// The record of a user name as the service sends it in a contact list; null
// for a name it no longer knows.
Json RecordOf(const Account &a, const std::string &userName, const std::string &skey) {
  if (const Group *g = a.FindGroup(userName)) return GroupObject(a, *g, skey, true);
  if (const Person *p = a.FindPerson(userName)) return ContactObject(a, *p, skey);
  return nullptr;
}

}  // namespace

std::string GroupHeadImageUrl(const Group &group, const std::string &skey) {
  return "/cgi-bin/mmwebwx-bin/webwxgetheadimg?seq=" + std::to_string(group.headSeq) + "&username=" +
         group.userName + "&skey=" + skey;
}

// Gives a path without scheme or host. The skey is part of it, so the same person has another URL
// under another skey.
std::string HeadImageUrl(const Person &person, const std::string &skey) {
  return "/cgi-bin/mmwebwx-bin/webwxgeticon?seq=" + std::to_string(person.headSeq) +
         "&username=" + person.userName + "&skey=" + skey;
}

std::string LoginPage(const std::string &uuid) {
  return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Web Login</title>\n</head>\n"
         "<body>\n<div class=\"qrcode\">\n<img class=\"img\" src=\"/qrcode/" + uuid +
         "?t=webwx&amp;_=" + std::to_string(std::time(nullptr)) + "\" alt=\"\">\n"
         "<p class=\"sub_title\">Scan to log in</p>\n</div>\n</body>\n</html>\n";
}

// Code 408 gives just window.code=408; and the redirect URL is ignored. Only code 200 adds the
// second line with it.
std::string LoginPollAnswer(const LoginAnswer &answer, const std::string &redirectUrl) {
  std::string text = "window.code=" + std::to_string(answer.code) + ";";
  if (answer.code == 200) text += "\nwindow.redirect_uri=\"" + redirectUrl + "\";";
  return text;
}

// The root element is named error on success too; the ret value, 0 here and 1203 in the refusal,
// tells the two apart.
std::string NewLoginPageAnswer(const LoginGrant &grant) {
  return "<error><ret>0</ret><message></message><skey>" + grant.skey + "</skey><wxsid>" + grant.wxsid +
         "</wxsid><wxuin>" + grant.wxuin + "</wxuin><pass_ticket>" + grant.passTicket +
         "</pass_ticket><isgrayscale>1</isgrayscale></error>";
}

std::string NewLoginPageRefusal(int ret, const std::string &message) {
  return "<error><ret>" + std::to_string(ret) + "</ret><message>" + message + "</message></error>";
}

std::string ContactListAnswer(const Account &account, const std::string &skey, const DirectoryPage &page) {
  Json list = Json::array();
  // The people in the directory's order, then the saved groups.
  size_t at = 0;
  for (size_t index : account.directory) {
    if (at >= page.first && at < page.end) list.push_back(ContactObject(account, account.people[index], skey));
    ++at;
  }
  for (const Group &g : account.groups) {
    if (!g.saved) continue;
    if (at >= page.first && at < page.end) list.push_back(GroupObject(account, g, skey, false));
    ++at;
  }
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["MemberCount"] = list.size();
  j["MemberList"] = list;
  j["Seq"] = page.nextSeq;
  return Pretty(j);
}

std::string BatchContactAnswer(const Account &account, const std::vector<std::string> &userNames,
                               const std::string &skey) {
  Json list = Json::array();
  for (const std::string &u : userNames) {
    Json record = RecordOf(account, u, skey);
    if (!record.is_null()) list.push_back(std::move(record));
  }
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["Count"] = list.size();
  j["ContactList"] = list;
  return Pretty(j);
}

std::string StatusNotifyAnswer() {
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["MsgID"] = std::to_string(7100000000000000000ULL + std::time(nullptr));
  return Pretty(j);
}

std::string InitAnswer(const Account &account, const std::vector<SyncKey> &keys, const std::string &skey) {
  const Person &me = account.self;
  Json user;
  user["Uin"] = me.uin;
  user["UserName"] = me.userName;
  user["NickName"] = me.nickName;
  user["HeadImgUrl"] = HeadImageUrl(me, skey);
  user["RemarkName"] = me.remarkName;
  user["PYInitial"] = "";
  user["PYQuanPin"] = "";
  user["RemarkPYInitial"] = "";
  user["RemarkPYQuanPin"] = "";
  user["HideInputBarFlag"] = 0;
  user["StarFriend"] = 0;
  user["Sex"] = me.sex;
  user["Signature"] = me.signature;
  user["AppAccountFlag"] = 0;
  user["VerifyFlag"] = 0;
  user["ContactFlag"] = 0;
  user["WebWxPluginSwitch"] = 0;
  user["HeadImgFlag"] = 1;
  user["SnsFlag"] = 17;
  user["Province"] = me.province;
  user["City"] = me.city;
  // A real account's recent chats: the groups kept for the start page and
  // the first people of the directory.
  Json chats = Json::array();
  std::string chatSet;
  if (account.mode == AccountMode::Real) {
    for (const Group &g : account.groups)
      if (g.inInit) chats.push_back(GroupObject(account, g, skey, true));
    for (size_t i = 0; i < account.directory.size() && i < 2; ++i)
      chats.push_back(ContactObject(account, account.people[account.directory[i]], skey));
    for (const Json &c : chats) chatSet += c["UserName"].get<std::string>() + ",";
  }
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["Count"] = chats.size();
  j["ContactList"] = chats;
  j["SyncKey"] = SyncKeyObject(keys);
  j["User"] = user;
  j["ChatSet"] = chatSet;
  j["SKey"] = skey;
  j["ClientVersion"] = 637929018;
  j["SystemTime"] = static_cast<long long>(std::time(nullptr));
  j["GrayScale"] = 1;
  j["InviteStartCount"] = 40;
  j["MPSubscribeMsgCount"] = 0;
  j["MPSubscribeMsgList"] = Json::array();
  j["ClickReportInterval"] = 600000;
  return Pretty(j);
}

std::string SyncAnswerText(const SyncAnswer &answer, const Account &account) {
  if (answer.ret != 0) return NotLoggedInAnswer();
  Json list = Json::array();
  for (const IncomingMessage &m : answer.messages) {
    Json msg;
    msg["MsgId"] = std::to_string(m.msgId);
    msg["FromUserName"] = m.fromUserName;
    msg["ToUserName"] = m.toUserName;
    msg["MsgType"] = m.msgType;
    msg["Content"] = m.content;
    msg["Status"] = 3;
    msg["ImgStatus"] = 1;
    msg["CreateTime"] = m.createTime;
    msg["VoiceLength"] = 0;
    msg["PlayLength"] = 0;
    msg["FileName"] = "";
    msg["FileSize"] = "";
    msg["MediaId"] = "";
    msg["Url"] = "";
    msg["AppMsgType"] = 0;
    msg["StatusNotifyCode"] = m.statusNotifyCode;
    msg["StatusNotifyUserName"] = m.statusNotifyUserName;
    msg["ForwardFlag"] = 0;
    msg["AppInfo"] = Json{{"AppID", ""}, {"Type", 0}};
    msg["HasProductId"] = 0;
    msg["Ticket"] = "";
    msg["ImgHeight"] = 0;
    msg["ImgWidth"] = 0;
    msg["SubMsgType"] = 0;
    msg["NewMsgId"] = m.msgId;
    msg["OriContent"] = "";
    msg["EncryFileName"] = "";
    list.push_back(msg);
  }
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["AddMsgCount"] = answer.messages.size();
  j["AddMsgList"] = list;
  Json changed = Json::array(), removed = Json::array(), members = Json::array();
  for (const std::string &u : answer.changed) {
    Json record = RecordOf(account, u, answer.skey);
    if (!record.is_null()) changed.push_back(std::move(record));
  }
  for (const std::string &u : answer.removed) removed.push_back(Json{{"UserName", u}, {"ContactFlag", 0}});
  for (const std::string &u : answer.membersChanged) {
    const Group *g = account.FindGroup(u);
    if (!g) continue;
    Json list = Json::array();
    for (const Member &m : g->members) list.push_back(MemberObject(account, m));
    members.push_back(Json{{"UserName", u}, {"MemberCount", g->members.size()}, {"MemberList", list}});
  }
  j["ModContactCount"] = changed.size();
  j["ModContactList"] = changed;
  j["DelContactCount"] = removed.size();
  j["DelContactList"] = removed;
  j["ModChatRoomMemberCount"] = members.size();
  j["ModChatRoomMemberList"] = members;
  j["ContinueFlag"] = answer.continueFlag ? 1 : 0;
  j["SyncKey"] = SyncKeyObject(answer.keys);
  // A real service's check key follows; the classic layout's three keys stay the first "Val" lines.
  if (account.mode == AccountMode::Real) j["SyncCheckKey"] = SyncKeyObject(answer.keys);
  j["SKey"] = answer.skey;
  return Pretty(j);
}

std::string SyncCheckText(const SyncCheckAnswer &answer) {
  // Joined by hand because Pretty would spread it over several lines; both values are quoted
  // strings.
  return "window.synccheck={\"retcode\":\"" + answer.retcode + "\",\"selector\":\"" + answer.selector + "\"}";
}

std::string SendAnswer(int ret, const std::string &localId) {
  Json j;
  j["BaseResponse"] = BaseResponse(ret);
  // The clock in seconds is added to a fixed base: at 1700000000 the id is 7000000001700000000. A
  // refused send gets an empty id, while LocalID is returned either way.
  j["MsgID"] = ret == 0 ? std::to_string(7000000000000000000ULL + std::time(nullptr)) : "";
  j["LocalID"] = localId;
  return Pretty(j);
}

std::string ErrorAnswer(int ret) {
  Json j;
  j["BaseResponse"] = BaseResponse(ret);
  return Pretty(j);
}

std::string NotLoggedInAnswer() { return ErrorAnswer(1101); }

}  // namespace sim
