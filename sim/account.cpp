#include "sim/account.h"

#include "sim/shapes.h"

#include <algorithm>

namespace sim {
namespace {

// splitmix64: a small, well-mixed deterministic sequence.
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

template <size_t N>
const char *Pick(const char *const (&list)[N], uint64_t h) {
  return list[h % N];
}

const char *const kSurnames[] = {u8"王", u8"李", u8"张", u8"刘", u8"陈", u8"杨", u8"赵", u8"黄",
                                 u8"周", u8"吴", u8"徐", u8"孙", u8"胡", u8"朱", u8"高", u8"林",
                                 u8"何", u8"郭", u8"马", u8"罗", u8"欧阳", u8"司马"};
const char *const kGivenNames[] = {u8"伟", u8"芳", u8"娜", u8"秀英", u8"敏", u8"静", u8"丽",
                                   u8"强", u8"磊", u8"军", u8"洋", u8"勇", u8"艳", u8"杰",
                                   u8"娟", u8"涛", u8"明", u8"超", u8"秀兰", u8"霞", u8"子涵",
                                   u8"浩然", u8"雨萱", u8"一鸣"};
const char *const kLatinNames[] = {"Alice", "Bob", "Kevin", "Lily", "Tony", "Grace", "Leo",
                                   "Mia", "Jack", "Nina", "Oscar", "Vivian"};
const char *const kDecorations[] = {u8"🌸", u8"☀", u8"~", u8"★", u8"🐱", u8"_v"};
// Emoji as nicknames end with them: beyond the BMP, with a skin tone, with a
// variation selector.
const char *const kEmoji[] = {u8"🐱", u8"😀", u8"👍🏽", u8"☀️", u8"🌸"};
const char *const kRemarkPrefixes[] = {u8"同事", u8"大学同学", u8"表哥", u8"房东", u8"客户",
                                       u8"老板", u8"邻居", u8"球友"};
const char *const kSignatures[] = {u8"生活不止眼前的苟且",
                                   u8"今天也要加油鸭！",
                                   u8"人生若只如初见",
                                   u8"Stay hungry, stay foolish.",
                                   u8"不忘初心，方得始终",
                                   u8"工作请打电话，微信不常看",
                                   u8"岁月静好",
                                   ""};
struct Place {
  const char *province;
  const char *city;
};
const Place kPlaces[] = {{u8"广东", u8"深圳"}, {u8"广东", u8"广州"}, {u8"北京", u8"海淀"},
                         {u8"上海", u8"浦东新区"}, {u8"浙江", u8"杭州"}, {u8"四川", u8"成都"},
                         {u8"湖北", u8"武汉"}, {u8"江苏", u8"南京"}, {u8"福建", u8"厦门"},
                         {"", ""}};

// Every kind of name a real list holds: plain Chinese names, Latin and mixed
// names, names ending in emoji, decorations (some outside GBK), and now and
// then characters that must be escaped in JSON.
std::string NickName(size_t i, uint64_t h) {
  switch (i % 9) {
    case 3: return std::string(Pick(kLatinNames, h)) + "_" + Pick(kSurnames, h >> 8);
    case 4: return std::string(Pick(kSurnames, h)) + Pick(kGivenNames, h >> 8) + std::to_string(1970 + h % 40);
    case 5: return std::string(Pick(kSurnames, h)) + Pick(kGivenNames, h >> 8) + Pick(kDecorations, h >> 16);
    case 7: return std::string(Pick(kLatinNames, h >> 4));
    case 8:
      if (i % 18 == 8) return std::string(u8"\"阿") + Pick(kGivenNames, h) + u8"\" \\ 小号";
      return std::string(u8"老") + Pick(kSurnames, h);
    case 2:
      if (i % 18 == 11) return std::string(Pick(kSurnames, h)) + Pick(kGivenNames, h >> 8) + Pick(kEmoji, h >> 16);
      [[fallthrough]];
    default: return std::string(Pick(kSurnames, h)) + Pick(kGivenNames, h >> 8);
  }
}

// A person of the account, from `i` alone; `seed` keeps contacts and others apart.
Person MakePerson(size_t i, uint64_t seed) {
  uint64_t h = Mix(i + 1 + seed);
  Person p;
  // Nine digits and ten by turns; within each length strictly increasing, so distinct.
  p.uin = (i % 2 ? 100000000ULL : 1000000000ULL) + i * 7919ULL + (h % 7000);
  if (seed) p.uin += 500000000ULL;  // never a contact's
  p.userName = HexUserName(Mix(h), 32);
  p.nickName = NickName(i, h);
  if (i % 3 == 1 && !seed) p.remarkName = std::string(Pick(kRemarkPrefixes, h >> 12)) + Pick(kGivenNames, h >> 20);
  p.sex = static_cast<int>(i % 3);
  p.signature = Pick(kSignatures, h >> 24);
  const Place &place = kPlaces[(h >> 32) % (sizeof kPlaces / sizeof kPlaces[0])];
  p.province = place.province;
  p.city = place.city;
  p.headSeq = static_cast<unsigned>(600000000 + (h % 100000000));
  p.attrStatus = 33657 + static_cast<int>(p.uin % 1000);
  return p;
}

constexpr uint64_t kOthersSeed = 0x5eed0000;

const char *const kGroupNames[] = {u8"周末爬山群", u8"", u8"大学同学会", u8"家族群🏠", u8"项目组 \"Alpha\"",
                                   u8"楼下羽毛球", u8"宝妈交流群", u8"读书会"};
const char *const kDisplayNames[] = {u8"小王", u8"财务-李", u8"二舅", u8"Coach Leo", u8"班长"};
// Official accounts stand among the people of a real directory.
struct Official {
  size_t at;
  const char *nickName;
  int verifyFlag;
};
const Official kOfficials[] = {{4, u8"招商银行信用卡", 24}, {9, u8"中国移动10086", 8}};

uint64_t IdSeed(const std::string &id) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : id) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// Group i: the user, members of the directory and people known only
// through the group by turns, some with a name of their own there.
Group MakeGroup(Account &a, size_t i, size_t largest, size_t &strangers) {
  Group g;
  g.id = "g" + std::to_string(i);
  g.saved = i % 2 == 0;
  g.inInit = i == 1;
  const char *name = kGroupNames[i % (sizeof kGroupNames / sizeof kGroupNames[0])];
  g.nickName = *name || i < 8 ? name : u8"闲聊" + std::to_string(i);
  if (i >= 8 && *name) g.nickName += std::to_string(i / 8);
  g.headSeq = static_cast<unsigned>(700000000 + Mix(i + 77) % 100000000);
  g.members.push_back(Member{kSelf, i == 0 ? u8"岚岚" : ""});
  const size_t size = largest > i % 3 + 3 ? largest - i % 3 : std::min<size_t>(largest, 3);
  const size_t contacts = a.directory.size();
  for (size_t k = 0; g.members.size() < size + 1; ++k) {
    Member m;
    if (k % 3 == 2 || contacts == 0 || k / 3 * 2 >= contacts) {
      Person p = MakePerson(strangers++, kOthersSeed);
      m.person = a.AddPerson(std::move(p));
    } else {
      m.person = a.directory[(i * 5 + k - k / 3) % contacts];
      bool dup = false;
      for (const Member &other : g.members) dup |= other.person == m.person;
      if (dup) continue;
    }
    if (k % 4 == 1) m.displayName = Pick(kDisplayNames, i + k);
    g.members.push_back(std::move(m));
  }
  return g;
}

}  // namespace

const char *AccountModeName(AccountMode mode) { return mode == AccountMode::Real ? "real" : "classic"; }

const Person *Account::FindPerson(const std::string &userName) const {
  const auto it = personByName_.find(userName);
  if (it == personByName_.end()) return nullptr;
  return it->second == kSelf ? &self : &people[it->second];
}

Person *Account::FindPerson(const std::string &userName) {
  return const_cast<Person *>(static_cast<const Account *>(this)->FindPerson(userName));
}

const Group *Account::FindGroup(const std::string &userName) const {
  const auto it = groupByName_.find(userName);
  return it == groupByName_.end() ? nullptr : &groups[it->second];
}

Group *Account::FindGroup(const std::string &userName) {
  return const_cast<Group *>(static_cast<const Account *>(this)->FindGroup(userName));
}

std::string Account::OwnNameIn(const Group &g) const {
  for (const Member &m : g.members)
    if (m.person == kSelf && !m.displayName.empty()) return m.displayName;
  return self.nickName;
}

std::string Account::MemberName(const Group &g, const std::string &userName) const {
  for (const Member &m : g.members) {
    const Person &p = PersonOf(m);
    if (p.userName == userName) return m.displayName.empty() ? p.nickName : m.displayName;
  }
  const Person *p = FindPerson(userName);
  return p ? p->nickName : userName;
}

size_t Account::AddPerson(Person p) {
  if (p.id.empty()) p.id = (p.inDirectory ? "c" + std::to_string(nextContactId_++) : "s" + std::to_string(nextOtherId_++));
  people.push_back(std::move(p));
  const size_t index = people.size() - 1;
  if (people[index].inDirectory) directory.push_back(index);
  personByName_[people[index].userName] = index;
  return index;
}

void Account::NewLogin(uint64_t login) {
  if (mode != AccountMode::Real) return;
  const uint64_t salt = Mix(login * 0x9e3779b97f4a7c15ULL);
  self.userName = HexUserName(Mix(0xabcdef ^ salt), 64);
  for (Person &p : people) p.userName = HexUserName(Mix(IdSeed(p.id) ^ salt), 32);
  for (Group &g : groups) {
    g.userName = "@" + HexUserName(Mix(IdSeed(g.id) ^ salt), 64);
    g.encryChatRoomId = HexUserName(Mix(IdSeed(g.id) ^ salt ^ 0xc4a7), 32);
  }
  Reindex();
}

void Account::Reindex() {
  personByName_.clear();
  groupByName_.clear();
  personByName_[self.userName] = kSelf;
  for (size_t i = 0; i < people.size(); ++i) personByName_[people[i].userName] = i;
  for (size_t i = 0; i < groups.size(); ++i) groupByName_[groups[i].userName] = i;
}

Account MakeAccount(const AccountShape &shape) {
  const size_t contactCount = std::min(shape.contacts, kMaxContactCount);
  Account a;
  a.mode = shape.mode;
  a.self.id = "self";
  a.self.uin = 2173598401ULL;
  a.self.userName = HexUserName(Mix(0xabcdef), 64);
  a.self.nickName = u8"青岚用户";
  a.self.sex = 1;
  a.self.signature = u8"山色空蒙雨亦奇";
  a.self.province = u8"浙江";
  a.self.city = u8"杭州";
  a.self.headSeq = 1;
  a.people.reserve(contactCount);
  for (size_t i = 0; i < contactCount; ++i) {
    Person p = MakePerson(i, 0);
    p.inDirectory = true;
    // Now and then a remark name that is another contact's nickname: two
    // rows then show the same display name.
    if (i % 10 == 7 && a.people[i - 1].remarkName.empty()) p.remarkName = a.people[i - 1].nickName;
    a.AddPerson(std::move(p));
  }
  if (a.mode == AccountMode::Real) {
    // Two people of one nickname and no remark, told apart only by what else they have.
    if (contactCount >= 2) {
      a.people[0].remarkName.clear();
      a.people[1].remarkName.clear();
      a.people[1].nickName = a.people[0].nickName;
      if (a.people[1].attrStatus == a.people[0].attrStatus) ++a.people[1].attrStatus;
      if (a.people[1].city == a.people[0].city) a.people[1].city = a.people[0].city.empty() ? u8"苏州" : "";
    }
    for (const Official &o : kOfficials) {
      if (o.at >= contactCount) continue;
      Person &p = a.people[o.at];
      p.nickName = o.nickName;
      p.remarkName.clear();
      p.sex = 0;
      p.verifyFlag = o.verifyFlag;
    }
    size_t strangers = 0;
    const size_t groups = std::min(shape.groups, kMaxGroupCount);
    const size_t members = std::max<size_t>(3, std::min(shape.groupMembers, kMaxGroupMembers));
    for (size_t i = 0; i < groups; ++i) a.groups.push_back(MakeGroup(a, i, members, strangers));
    a.NewLogin(0);
  }
  a.Reindex();
  return a;
}

}  // namespace sim
