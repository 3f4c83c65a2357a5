#include "sim/account.h"

#include "sim/shapes.h"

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

Person MakeContact(size_t i) {
  uint64_t h = Mix(i + 1);
  Person p;
  // Nine digits and ten by turns; within each length strictly increasing, so distinct.
  p.uin = (i % 2 ? 100000000ULL : 1000000000ULL) + i * 7919ULL + (h % 7000);
  p.userName = HexUserName(Mix(h), 32);
  p.nickName = NickName(i, h);
  if (i % 3 == 1) p.remarkName = std::string(Pick(kRemarkPrefixes, h >> 12)) + Pick(kGivenNames, h >> 20);
  p.sex = static_cast<int>(i % 3);
  p.signature = Pick(kSignatures, h >> 24);
  const Place &place = kPlaces[(h >> 32) % (sizeof kPlaces / sizeof kPlaces[0])];
  p.province = place.province;
  p.city = place.city;
  p.headSeq = static_cast<unsigned>(600000000 + (h % 100000000));
  return p;
}

}  // namespace

const Person *Account::FindByUserName(const std::string &userName) const {
  if (userName == self.userName) return &self;
  for (const Person &p : contacts)
    if (p.userName == userName) return &p;
  return nullptr;
}

Account MakeAccount(size_t contactCount) {
  if (contactCount > kMaxContactCount) contactCount = kMaxContactCount;
  Account a;
  a.self.uin = 2173598401ULL;
  a.self.userName = HexUserName(Mix(0xabcdef), 64);
  a.self.nickName = u8"青岚用户";
  a.self.sex = 1;
  a.self.signature = u8"山色空蒙雨亦奇";
  a.self.province = u8"浙江";
  a.self.city = u8"杭州";
  a.self.headSeq = 1;
  a.contacts.reserve(contactCount);
  for (size_t i = 0; i < contactCount; ++i) {
    a.contacts.push_back(MakeContact(i));
    // Now and then a remark name that is another contact's nickname: two
    // rows then show the same display name.
    if (i % 10 == 7 && a.contacts[i - 1].remarkName.empty()) a.contacts[i].remarkName = a.contacts[i - 1].nickName;
  }
  return a;
}

}  // namespace sim
