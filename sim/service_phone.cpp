// What the user and the people around them do on their phones while the
// client is logged in: renames, removals, new friends and strangers, group
// members coming and going, revoked messages, chats read on the phone. Each
// change is announced in the next sync answer, as the service does it.
#include <algorithm>

#include "sim/service.h"
#include "sim/shapes.h"

namespace sim {
namespace {

bool IsNotice(int msgType) { return msgType == 51 || msgType == 10000 || msgType == 10002; }

// Someone new to the service, the n-th person it knows: numbers of their
// own, a user name of the login under way (each kind of newcomer its own
// range), and a nickname made up when none is given.
enum class Newcomer { Friend, Stranger, Member };
Person NewPerson(Newcomer kind, size_t n, uint64_t login, const std::string &nickName) {
  static const char *const kStems[] = {u8"新朋友", u8"陌生人", u8"新成员"};
  const uint64_t k = static_cast<uint64_t>(kind);
  Person p;
  p.nickName = nickName.empty() ? kStems[k] + std::to_string(n + 1) : nickName;
  p.uin = 3000000000ULL + k * 250000000ULL + n;
  p.userName = HexUserName((0xadd0000000ULL ^ (k << 36)) + n * 7919 + login, 32);
  p.headSeq = static_cast<unsigned>(800000000 + k * 25000000 + n);
  p.attrStatus = static_cast<int>(40000 + k * 100000 + n);
  p.sex = static_cast<int>(n % 3);
  p.inDirectory = kind == Newcomer::Friend;
  return p;
}

}  // namespace

bool Service::Rename(const std::string &userName, const std::optional<std::string> &nickName,
                     const std::optional<std::string> &remarkName, std::string &error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Person *p = account_.FindPerson(userName); p && p != &account_.self) {
    if (nickName) p->nickName = *nickName;
    if (remarkName) p->remarkName = *remarkName;
  } else if (Group *g = account_.FindGroup(userName)) {
    if (nickName) g->nickName = *nickName;
  } else {
    error = "no contact or group of this login has that user name";
    return false;
  }
  Announce({Event{EventKind::ContactChanged, {}, userName}});
  return true;
}

bool Service::Remove(const std::string &userName, std::string &error) {
  std::lock_guard<std::mutex> lock(mutex_);
  Person *p = account_.FindPerson(userName);
  Group *g = account_.FindGroup(userName);
  if (p && p->inDirectory) {
    // The person stays known to the service: a group may still have them.
    p->inDirectory = false;
    p->removed = true;
    const size_t index = static_cast<size_t>(p - account_.people.data());
    account_.directory.erase(std::remove(account_.directory.begin(), account_.directory.end(), index),
                             account_.directory.end());
  } else if (g && g->saved) {
    g->saved = false;
  } else {
    error = "no contact or saved group of this login has that user name";
    return false;
  }
  Announce({Event{EventKind::ContactRemoved, {}, userName}});
  return true;
}

size_t Service::AddNewcomer(Person p) {
  const size_t index = account_.AddPerson(std::move(p));
  const Person &added = account_.people[index];
  handedOut_.Add(ValueKind::UserName, added.userName);
  if (account_.ServedUin(added) != 0) handedOut_.Add(ValueKind::Uin, std::to_string(added.uin));
  ++accountVersion_;
  return index;
}

Person Service::AddFriend(Person draft) {
  std::lock_guard<std::mutex> lock(mutex_);
  Person p = NewPerson(Newcomer::Friend, account_.people.size(), logins_, draft.nickName);
  p.remarkName = draft.remarkName;
  p.sex = draft.sex;
  p.signature = draft.signature;
  p.province = draft.province;
  p.city = draft.city;
  const Person &added = account_.people[AddNewcomer(std::move(p))];
  Announce({Event{EventKind::ContactChanged, {}, added.userName}});
  return added;
}

Person Service::AddStranger(const std::string &nickName) {
  std::lock_guard<std::mutex> lock(mutex_);
  return account_.people[AddNewcomer(NewPerson(Newcomer::Stranger, account_.people.size(), logins_, nickName))];
}

std::optional<uint64_t> Service::Revoke(const std::string &chat, uint64_t msgId, std::string &error) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string &me = account_.self.userName;
  const auto revoked = std::find_if(queued_.rbegin(), queued_.rend(), [&](const IncomingMessage &m) {
    if (msgId) return m.msgId == msgId;
    const std::string &in = m.fromUserName == me ? m.toUserName : m.fromUserName;
    return in == chat && !IsNotice(m.msgType) &&
           std::find(revoked_.begin(), revoked_.end(), m.msgId) == revoked_.end();
  });
  if (revoked == queued_.rend() || IsNotice(revoked->msgType)) {
    error = "no message to revoke in that chat";
    return std::nullopt;
  }
  if (!session_ || session_->loggedOut) {
    error = "no logged-in session";
    return std::nullopt;
  }
  const IncomingMessage m = *revoked;
  revoked_.push_back(m.msgId);
  const std::string session = m.fromUserName == me ? m.toUserName : m.fromUserName;
  std::string name = u8"你";
  if (m.fromUserName != me) {
    const Group *g = account_.FindGroup(m.fromUserName);
    const Person *p = account_.FindPerson(m.fromUserName);
    name = "\"" + (g ? account_.MemberName(*g, m.member) : p ? p->nickName : m.fromUserName) + "\" ";
  }
  IncomingMessage revoke;
  revoke.fromUserName = m.fromUserName;
  revoke.toUserName = m.toUserName;
  revoke.member = m.member;
  revoke.msgType = 10002;
  // HTML-escaped, with a stray line break inside, as the service writes it.
  revoke.content = "&lt;sysmsg type=\"revokemsg\"&gt;<br/>&lt;revokemsg&gt;&lt;session&gt;" + session +
                   "&lt;/session&gt;&lt;oldmsgid&gt;" + std::to_string(1000000000 + m.msgId % 1000000000) +
                   "&lt;/oldmsgid&gt;&lt;msgid&gt;" + std::to_string(m.msgId) +
                   "&lt;/msgid&gt;&lt;replacemsg&gt;&lt;![CDATA[" + name + u8"撤回了一条消息]]&gt;&lt;/replacemsg&gt;"
                   "&lt;/revokemsg&gt;&lt;/sysmsg&gt;";
  Announce({Event{EventKind::Message, std::move(revoke), {}}});
  return m.msgId;
}

bool Service::ReadOnPhone(const std::string &chat, std::string &error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!account_.FindPerson(chat) && !account_.FindGroup(chat)) {
    error = "no chat of this login has that user name";
    return false;
  }
  if (!session_ || session_->loggedOut) {
    error = "no logged-in session";
    return false;
  }
  IncomingMessage m;
  m.fromUserName = account_.self.userName;
  m.toUserName = chat;
  m.msgType = 51;
  m.statusNotifyCode = 2;
  m.statusNotifyUserName = chat;
  Announce({Event{EventKind::Message, std::move(m), {}}});
  return true;
}

std::optional<std::vector<std::string>> Service::ChangeMembers(const MemberChange &change, std::string &error) {
  std::lock_guard<std::mutex> lock(mutex_);
  Group *g = account_.FindGroup(change.group);
  if (!g) {
    error = "no group of this login has that user name";
    return std::nullopt;
  }
  auto memberAt = [&](const std::string &userName) {
    return std::find_if(g->members.begin(), g->members.end(),
                        [&](const Member &m) { return m.person != kSelf && account_.PersonOf(m).userName == userName; });
  };
  for (const std::string &u : change.remove) {
    if (memberAt(u) == g->members.end()) {
      error = "not a member: " + u;
      return std::nullopt;
    }
  }
  std::vector<size_t> joining;
  for (const std::string &u : change.add) {
    const Person *p = account_.FindPerson(u);
    if (!p || p == &account_.self || memberAt(u) != g->members.end()) {
      error = "not a person who could join: " + u;
      return std::nullopt;
    }
    const size_t index = static_cast<size_t>(p - account_.people.data());
    if (std::find(joining.begin(), joining.end(), index) == joining.end()) joining.push_back(index);
  }
  // A name given twice leaves once.
  for (const std::string &u : change.remove)
    if (const auto at = memberAt(u); at != g->members.end()) g->members.erase(at);
  for (const std::string &nick : change.addNew)
    joining.push_back(AddNewcomer(NewPerson(Newcomer::Member, account_.people.size(), logins_, nick)));
  std::vector<std::string> joined;
  std::string names;
  for (size_t person : joining) {
    g->members.push_back(Member{person, ""});
    joined.push_back(account_.people[person].userName);
    names += (names.empty() ? "" : u8"、") + account_.people[person].nickName;
  }
  std::vector<Event> events{
      Event{change.inChatRoomList ? EventKind::MembersChanged : EventKind::ContactChanged, {}, g->userName}};
  if (!joined.empty()) {
    IncomingMessage notice;
    notice.fromUserName = g->userName;
    notice.msgType = 10000;
    notice.content = "\"" + account_.self.nickName + u8"\"邀请\"" + names + u8"\"加入了群聊";
    events.push_back(Event{EventKind::Message, std::move(notice), {}});
  }
  Announce(std::move(events));
  return joined;
}

IncomingMessage Service::RecentChats() const {
  std::string chats;
  auto add = [&](const std::string &userName) { chats += (chats.empty() ? "" : ",") + userName; };
  for (const Group &g : account_.groups) add(g.userName);
  for (size_t i = 0; i < account_.directory.size() && i < 3; ++i) add(account_.people[account_.directory[i]].userName);
  IncomingMessage m;
  m.fromUserName = account_.self.userName;
  m.toUserName = account_.self.userName;
  m.msgType = 51;
  m.statusNotifyCode = 4;
  m.statusNotifyUserName = chats;
  m.content = "&lt;msg&gt;<br/>&lt;op id='4'&gt;<br/>&lt;username&gt;" + chats +
              "&lt;/username&gt;<br/>&lt;/op&gt;<br/>&lt;/msg&gt;";
  return m;
}

}  // namespace sim
