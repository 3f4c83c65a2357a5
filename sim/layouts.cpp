/*
 * Turns the service's data into the texts of its answers. HTML, script and XML are joined from
 * strings; the JSON answers are built as ordered objects and written by one shared function.
 * Because the objects keep insertion order, the order of the assignments is the order of the lines
 * the client reads, and moving or adding a key changes the layout. No state is kept, but some
 * answers read the clock.
 */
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

Json ContactObject(const Person &p, const std::string &skey) {
  Json c;
  c["Uin"] = p.uin;
  c["UserName"] = p.userName;
  c["NickName"] = p.nickName;
  c["HeadImgUrl"] = HeadImageUrl(p, skey);
  c["ContactFlag"] = 3;
  c["MemberCount"] = 0;
  // An empty array is written as [] on its own key's line, so a contact keeps one line per key; a
  // filled one would push RemarkName and the rest further down.
  c["MemberList"] = Json::array();
  c["RemarkName"] = p.remarkName;
  c["HideInputBarFlag"] = 0;
  c["Sex"] = p.sex;
  c["Signature"] = p.signature;
  c["VerifyFlag"] = 0;
  c["OwnerUin"] = 0;
  c["PYInitial"] = "";
  c["PYQuanPin"] = "";
  c["RemarkPYInitial"] = "";
  c["RemarkPYQuanPin"] = "";
  c["StarFriend"] = 0;
  c["AppAccountFlag"] = 0;
  c["Statues"] = 0;
  // Varies with the person: uin 2500 gives 33657 + 500 = 34157.
  c["AttrStatus"] = 33657 + static_cast<int>(p.uin % 1000);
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

}  // namespace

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

std::string NewLoginPageRefusal() {
  return "<error><ret>1203</ret><message>ticket expired</message></error>";
}

// Lists the contacts in the account's order; account.self is not added, and MemberCount matches
// the length of the list.
std::string ContactListAnswer(const Account &account, const std::string &skey) {
  Json list = Json::array();
  for (const Person &p : account.contacts) list.push_back(ContactObject(p, skey));
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["MemberCount"] = account.contacts.size();
  j["MemberList"] = list;
  j["Seq"] = 0;
  return Pretty(j);
}

std::string InitAnswer(const Account &account, const std::vector<SyncKey> &keys, const std::string &skey) {
  const Person &me = account.self;
  // Not built by ContactObject, because the key order differs: RemarkName comes fifth here and
  // eighth there.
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
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["Count"] = 0;
  // Left empty, in step with Count 0; the contacts go out through ContactListAnswer.
  j["ContactList"] = Json::array();
  j["SyncKey"] = SyncKeyObject(keys);
  j["User"] = user;
  j["ChatSet"] = "";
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

std::string SyncAnswerText(const SyncAnswer &answer) {
  // Whatever the non-zero ret is, the client gets 1101, and the messages and keys in the answer
  // are not sent.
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
    msg["StatusNotifyCode"] = 0;
    msg["StatusNotifyUserName"] = "";
    msg["ForwardFlag"] = 0;
    msg["AppInfo"] = Json{{"AppID", ""}, {"Type", 0}};
    msg["HasProductId"] = 0;
    msg["Ticket"] = "";
    msg["ImgHeight"] = 0;
    msg["ImgWidth"] = 0;
    msg["SubMsgType"] = 0;
    // The same id as MsgId, but as a number where MsgId is a string.
    msg["NewMsgId"] = m.msgId;
    msg["OriContent"] = "";
    msg["EncryFileName"] = "";
    list.push_back(msg);
  }
  Json j;
  j["BaseResponse"] = BaseResponse(0);
  j["AddMsgCount"] = answer.messages.size();
  j["AddMsgList"] = list;
  j["ModContactCount"] = 0;
  j["ModContactList"] = Json::array();
  j["DelContactCount"] = 0;
  j["DelContactList"] = Json::array();
  j["ModChatRoomMemberCount"] = 0;
  j["ModChatRoomMemberList"] = Json::array();
  j["ContinueFlag"] = 0;
  // Sent even when there are no messages, in which case AddMsgList is [] and AddMsgCount 0.
  j["SyncKey"] = SyncKeyObject(answer.keys);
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
