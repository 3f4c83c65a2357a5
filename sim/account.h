// The simulated account: the user's own profile and a deterministic contact
// list, so that every run (and every test) sees the same people.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct Person {
  uint64_t uin = 0;        // nine or ten digits
  std::string userName;    // "@" + 32 hex digits, the service's id ("@" + 64 for the own user)
  std::string nickName;    // UTF-8
  std::string remarkName;  // may be empty
  int sex = 0;             // 0 unknown, 1 male, 2 female
  std::string signature;
  std::string province;
  std::string city;
  unsigned headSeq = 0;    // seq= of the head-image URL
};

struct Account {
  Person self;
  std::vector<Person> contacts;

  const Person *FindByUserName(const std::string &userName) const;
};

constexpr size_t kDefaultContactCount = 40;
constexpr size_t kMaxContactCount = 10000;

// The same count always gives the same account; contact i is the same person
// in every account that has at least i+1 contacts.
Account MakeAccount(size_t contactCount);

}  // namespace sim
