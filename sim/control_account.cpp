// The control interface's account: who is in it, what they send, and what
// they change on their phones while the client is logged in.
#include <cstdlib>

#include "sim/control_replies.h"
#include "sim/endpoints.h"
#include "sim/message_contents.h"

namespace sim {
namespace {

Json PersonJson(const Account &a, const Person &p) {
  return Json{{"id", p.id}, {"uin", std::to_string(a.ServedUin(p))}, {"userName", p.userName},
              {"nickName", p.nickName}, {"remarkName", p.remarkName}, {"sex", p.sex},
              {"signature", p.signature}, {"province", p.province}, {"city", p.city},
              {"attrStatus", p.attrStatus}, {"verifyFlag", p.verifyFlag}};
}

Json GroupJson(const Account &a, const Group &g) {
  Json members = Json::array();
  for (const Member &m : g.members) {
    const Person &p = a.PersonOf(m);
    members.push_back(Json{{"id", p.id}, {"userName", p.userName}, {"nickName", p.nickName},
                           {"displayName", m.displayName}});
  }
  return Json{{"id", g.id}, {"userName", g.userName}, {"nickName", g.nickName}, {"saved", g.saved},
              {"encryChatRoomId", g.encryChatRoomId}, {"members", members}};
}

std::optional<std::string> Text(const Json &j, const char *key) {
  if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
  return j[key].get<std::string>();
}

// A message's sender: "from" (a user name) or "fromUin" (a Uin the service
// hands out, naming one contact only).
bool SenderOf(const Json &m, const Account &account, std::string &userName, std::string &error) {
  if (const auto from = Text(m, "from")) {
    userName = *from;
    return true;
  }
  if (m.contains("fromUin") && (m["fromUin"].is_string() || m["fromUin"].is_number_unsigned())) {
    const std::string text = m["fromUin"].is_string() ? m["fromUin"].get<std::string>() : m["fromUin"].dump();
    size_t found = 0;
    for (size_t index : account.directory) {
      const Person &p = account.people[index];
      if (std::to_string(account.ServedUin(p)) != text) continue;
      if (found++ == 0) userName = p.userName;
    }
    if (found == 1) return true;
    if (found > 1) {
      error = "fromUin names several contacts: give from";
      return false;
    }
  }
  error = "each message needs a sender (from or fromUin)";
  return false;
}

// One message of POST /api/messages as the service delivers it: in a group
// the member's user name before the text, from the user's phone to a chat.
bool ComposeMessage(const Json &m, const Account &account, IncomingMessage &msg, std::string &error) {
  if (!m.is_object()) {
    error = "each message is an object";
    return false;
  }
  if (!SenderOf(m, account, msg.fromUserName, error)) return false;
  msg.msgType = m.value("type", 1);
  std::string text;
  const Group *group = account.FindGroup(msg.fromUserName);
  const std::optional<std::string> member = Text(m, "member");
  if (group) {
    bool isMember = false;
    for (const Member &gm : group->members) isMember |= member && gm.person != kSelf && account.PersonOf(gm).userName == *member;
    if (!isMember) {
      error = "a group's message needs the user name of one of its members (member)";
      return false;
    }
  }
  // A kind other than text brings the raw content the service sends for it.
  if (const auto content = Text(m, "content")) {
    text = *content;
  } else if (msg.msgType != 1 && !m.contains("content")) {
    text = RawContent(msg.msgType, member.value_or(msg.fromUserName));
  } else {
    error = "a text message needs its content text";
    return false;
  }
  if (m.value("mention", false)) {
    if (!group) {
      error = "mention: only in a group";
      return false;
    }
    text = "@" + account.OwnNameIn(*group) + u8"\u2005" + text;
  }
  if (group) {
    msg.member = *member;
    text = *member + ":<br/>" + text;
  }
  if (msg.fromUserName == account.self.userName) {
    const std::optional<std::string> to = Text(m, "to");
    if (!to || (!account.FindPerson(*to) && !account.FindGroup(*to))) {
      error = "a message from the user's phone needs the chat it goes to (to)";
      return false;
    }
    msg.toUserName = *to;
  }
  msg.content = std::move(text);
  return true;
}

std::vector<std::string> Texts(const Json &body, const char *key, bool &ok) {
  std::vector<std::string> out;
  const Json list = body.value(key, Json::array());
  if (!list.is_array()) ok = false;
  for (const Json &item : list.is_array() ? list : Json::array()) {
    if (!item.is_string()) ok = false;
    else out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

void MountAccountControl(httplib::Server &server, Context &ctx) {
  Service &service = ctx.service;
  server.Get("/api/contacts", [&service](const httplib::Request &, httplib::Response &res) {
    Reply(res, service.ReadAccount([](const Account &a) {
      Json contacts = Json::array(), others = Json::array(), groups = Json::array();
      for (size_t index : a.directory) contacts.push_back(PersonJson(a, a.people[index]));
      for (const Person &p : a.people)
        if (!p.inDirectory) others.push_back(PersonJson(a, p));
      for (const Group &g : a.groups) groups.push_back(GroupJson(a, g));
      return Json{{"self", PersonJson(a, a.self)}, {"contacts", contacts}, {"others", others}, {"groups", groups}};
    }));
  });
  // {"contacts": N, "mode": "classic"|"real", "pageSize": n, "groups": n,
  //  "groupMembers": n, "sharedUin": [i, ...]}; what is left out stays.
  server.Post("/api/account", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    AccountShape shape = service.Shape();
    auto count = [&](const char *key, size_t max, size_t &out) {
      if (!body.contains(key)) return true;
      if (!body[key].is_number_unsigned() || body[key].get<size_t>() > max) {
        Refuse(res, std::string(key) + ": a number from 0 to " + std::to_string(max), 400);
        return false;
      }
      out = body[key].get<size_t>();
      return true;
    };
    size_t pageSize = 0;
    if (!count("contacts", kMaxContactCount, shape.contacts) || !count("groups", kMaxGroupCount, shape.groups) ||
        !count("groupMembers", kMaxGroupMembers, shape.groupMembers) || !count("pageSize", 100000, pageSize))
      return;
    if (body.contains("mode")) {
      const std::string mode = body["mode"].is_string() ? body["mode"].get<std::string>() : "";
      if (mode != "classic" && mode != "real") return Refuse(res, "mode: classic or real", 400);
      shape.mode = mode == "real" ? AccountMode::Real : AccountMode::Classic;
    }
    std::vector<size_t> shared;
    for (const Json &i : body.value("sharedUin", Json::array())) {
      if (!i.is_number_unsigned() || i.get<size_t>() >= shape.contacts)
        return Refuse(res, "sharedUin: indices of contacts, each below contacts", 400);
      shared.push_back(i.get<size_t>());
    }
    service.SetAccount(shape, shared);
    if (body.contains("pageSize")) service.SetPageSize(pageSize);
    Reply(res, Json{{"ok", true}});
  });
  // {"from": user name | "fromUin": uin, "content": text, "type": 1,
  //  "member": user name, "mention": bool, "to": user name} or
  // {"messages": [such objects]}: one batch, one sync answer.
  server.Post("/api/messages", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const Json list = body.contains("messages") ? body["messages"] : Json::array({body});
    if (!list.is_array() || list.empty()) return Refuse(res, "no messages", 400);
    std::vector<IncomingMessage> batch;
    std::string error = service.ReadAccount([&](const Account &account) {
      std::string why;
      for (const Json &m : list) {
        IncomingMessage msg;
        if (!ComposeMessage(m, account, msg, why)) return why;
        batch.push_back(std::move(msg));
      }
      return why;
    });
    if (!error.empty()) return Refuse(res, error, 400);
    if (!service.QueueMessages(std::move(batch), error)) return Refuse(res, error);
    Reply(res, Json{{"ok", true}, {"queued", list.size()}});
  });
  // What the phone sent, so that the page shows its conversations again after a reload.
  server.Get("/api/queued", [&service](const httplib::Request &, httplib::Response &res) {
    Json list = Json::array();
    for (const IncomingMessage &m : service.Queued())
      list.push_back(Json{{"msgId", std::to_string(m.msgId)}, {"from", m.fromUserName}, {"to", m.toUserName},
                          {"member", m.member}, {"type", m.msgType}, {"content", m.content},
                          {"time", m.createTime}});
    Reply(res, Json{{"queued", list}});
  });
  server.Post("/api/contacts/rename", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const auto userName = Text(body, "userName");
    const auto nick = Text(body, "nickName"), remark = Text(body, "remarkName");
    if (!userName || (!nick && !remark)) return Refuse(res, "userName and a nickName or remarkName", 400);
    std::string error;
    if (!service.Rename(*userName, nick, remark, error)) return Refuse(res, error, 404);
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/contacts/remove", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const auto userName = Text(body, "userName");
    if (!userName) return Refuse(res, "userName", 400);
    std::string error;
    if (!service.Remove(*userName, error)) return Refuse(res, error, 404);
    Reply(res, Json{{"ok", true}});
  });
  server.Post("/api/contacts/add", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    Person p;
    const auto nick = Text(body, "nickName");
    if (!nick || nick->empty()) return Refuse(res, "nickName", 400);
    p.nickName = *nick;
    p.remarkName = Text(body, "remarkName").value_or("");
    p.sex = body.value("sex", 0);
    p.province = Text(body, "province").value_or("");
    p.city = Text(body, "city").value_or("");
    p.signature = Text(body, "signature").value_or("");
    const Person added = service.AddFriend(std::move(p));
    Reply(res, Json{{"ok", true}, {"id", added.id}, {"userName", added.userName}});
  });
  server.Post("/api/strangers", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const Person added = service.AddStranger(Text(body, "nickName").value_or(""));
    Reply(res, Json{{"ok", true}, {"id", added.id}, {"userName", added.userName}, {"nickName", added.nickName}});
  });
  // {"chat": user name} or {"msgId": id}
  server.Post("/api/revoke", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    uint64_t msgId = 0;
    if (body.contains("msgId")) {
      const Json &id = body["msgId"];
      msgId = id.is_number_unsigned() ? id.get<uint64_t>()
                                      : id.is_string() ? std::strtoull(id.get<std::string>().c_str(), nullptr, 10) : 0;
      if (!msgId) return Refuse(res, "msgId: a message's id", 400);
    }
    const auto chat = Text(body, "chat");
    if (!chat && !msgId) return Refuse(res, "chat or msgId", 400);
    std::string error;
    const std::optional<uint64_t> revoked = service.Revoke(chat.value_or(""), msgId, error);
    if (!revoked) return Refuse(res, error);
    Reply(res, Json{{"ok", true}, {"msgId", std::to_string(*revoked)}});
  });
  server.Post("/api/read-on-phone", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    const auto chat = Text(body, "userName");
    if (!chat) return Refuse(res, "userName", 400);
    std::string error;
    if (!service.ReadOnPhone(*chat, error)) return Refuse(res, error);
    Reply(res, Json{{"ok", true}});
  });
  // {"group": user name, "add": [user names], "addNew": [nicknames],
  //  "remove": [user names], "list": "contact"|"chatroom"}
  server.Post("/api/groups/members", [&service](const httplib::Request &req, httplib::Response &res) {
    Json body;
    if (!ParseBody(req, res, body)) return;
    Service::MemberChange change;
    bool ok = true;
    change.group = Text(body, "group").value_or("");
    change.add = Texts(body, "add", ok);
    change.addNew = Texts(body, "addNew", ok);
    change.remove = Texts(body, "remove", ok);
    const std::string list = Text(body, "list").value_or("contact");
    if (!ok || change.group.empty() || (list != "contact" && list != "chatroom"))
      return Refuse(res, "group, and add, addNew, remove as lists of texts; list: contact or chatroom", 400);
    change.inChatRoomList = list == "chatroom";
    std::string error;
    const auto added = service.ChangeMembers(change, error);
    if (!added) return Refuse(res, error);
    Reply(res, Json{{"ok", true}, {"added", *added}});
  });
  server.Get("/api/status-notify", [&service](const httplib::Request &, httplib::Response &res) {
    Json list = Json::array();
    for (const StatusNotify &n : service.StatusNotifies())
      list.push_back(Json{{"code", n.code}, {"from", n.fromUserName}, {"to", n.toUserName},
                          {"clientMsgId", n.clientMsgId}, {"time", n.time}});
    Reply(res, Json{{"notifies", list}});
  });
}

}  // namespace sim
