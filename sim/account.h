// The simulated account: the user's own profile, the people the service
// knows (the directory's contacts and others), and the groups, made
// deterministically so that every run (and every test) sees the same ones.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

// Classic: the shapes the program's first version reads byte for byte (real
// Uins, user names that last for the run, no groups). Real: what the real
// service gives (Uin 0 for every contact, new user names at every login,
// groups, official accounts).
enum class AccountMode { Classic, Real };
const char *AccountModeName(AccountMode mode);

struct Person {
  std::string id;          // "c<n>" a contact, "s<n>" someone outside the directory, "self": lasts across logins
  uint64_t uin = 0;        // nine or ten digits; a real account hands out 0 for every contact
  std::string userName;    // "@" + 32 hex digits, the service's id ("@" + 64 for the own user)
  std::string nickName;    // UTF-8
  std::string remarkName;  // may be empty
  int sex = 0;             // 0 unknown, 1 male, 2 female
  std::string signature;
  std::string province;
  std::string city;
  unsigned headSeq = 0;    // seq= of the head-image URL
  int attrStatus = 0;
  int verifyFlag = 0;      // an official account's is not 0
  bool inDirectory = false;
  bool removed = false;    // taken out of the directory: no longer a recipient
};

constexpr size_t kSelf = static_cast<size_t>(-1);  // a member that is the user

struct Member {
  size_t person = kSelf;    // index into Account::people, or kSelf
  std::string displayName;  // the member's name in this group, often empty
};

struct Group {
  std::string id;               // "g<n>"
  std::string userName;         // "@@" + 64 hex digits
  std::string nickName;         // the group's name, may be empty
  std::string encryChatRoomId;  // "@" + 32 hex digits
  bool saved = false;           // saved to the address book: listed in the directory
  bool inInit = false;          // in webwxinit's ContactList
  unsigned headSeq = 0;
  std::vector<Member> members;  // the user among them
};

constexpr size_t kDefaultContactCount = 40;
constexpr size_t kMaxContactCount = 10000;
constexpr size_t kMaxGroupCount = 500;
constexpr size_t kMaxGroupMembers = 500;

struct AccountShape {
  AccountMode mode = AccountMode::Classic;
  size_t contacts = kDefaultContactCount;
  size_t groups = 4;        // a real account's
  size_t groupMembers = 6;  // the largest group's, besides the user
};

class Account {
 public:
  AccountMode mode = AccountMode::Classic;
  Person self;
  std::vector<Person> people;     // everyone the service knows besides the user; never shrinks
  std::vector<size_t> directory;  // indices into people, in the directory's order
  std::vector<Group> groups;

  // The Uin the service hands out for this person.
  uint64_t ServedUin(const Person &p) const { return mode == AccountMode::Real && &p != &self ? 0 : p.uin; }
  // Self or one of the people, by the user name of the current login.
  const Person *FindPerson(const std::string &userName) const;
  Person *FindPerson(const std::string &userName);
  const Group *FindGroup(const std::string &userName) const;
  Group *FindGroup(const std::string &userName);
  const Person &PersonOf(const Member &m) const { return m.person == kSelf ? self : people[m.person]; }
  // The user's name in a group: the DisplayName there, else the own nickname.
  std::string OwnNameIn(const Group &g) const;
  // A person's name as others in that group see it.
  std::string MemberName(const Group &g, const std::string &userName) const;

  // A new person known to the service, in the directory or not; returns its index.
  size_t AddPerson(Person p);
  // A real account gives everyone (and every group) a new user name at each
  // login; a classic one keeps them. `login` counts the logins.
  void NewLogin(uint64_t login);
  // The lookups by user name, made anew after the user names changed.
  void Reindex();

 private:
  std::unordered_map<std::string, size_t> personByName_;  // kSelf for the user
  std::unordered_map<std::string, size_t> groupByName_;
  size_t nextContactId_ = 0, nextOtherId_ = 0;
};

// The same shape always gives the same account; contact i is the same person
// in every account of the same mode that has at least i+1 contacts.
Account MakeAccount(const AccountShape &shape);

}  // namespace sim
