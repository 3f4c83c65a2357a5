// The service's state: the login in progress, the logged-in session with its
// sync keys and message queue, what the client sent, and the faults asked for
// through the control interface. One lock guards it all; long polls wait on
// one condition that every change signals.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "sim/account.h"
#include "sim/handed_out.h"

namespace sim {

// PushWaiting: a push login's prompt is on the phone (no code, no scan).
enum class LoginStage { None, Waiting, Scanned, PushWaiting, Confirmed, Completed, Expired };
const char *LoginStageName(LoginStage stage);

constexpr int kSyncKeyCount = 4;  // keys 1, 2, 3 and 1000, as the service sends them
struct SyncKey {
  int key;
  uint64_t val;
};

struct IncomingMessage {  // to the client
  uint64_t msgId = 0;
  std::string fromUserName, toUserName;
  std::string member;  // in a group: the member who speaks (Content begins "@member:<br/>")
  int msgType = 1;
  std::string content;
  int statusNotifyCode = 0;  // a status message's (MsgType 51)
  std::string statusNotifyUserName;
  int64_t createTime = 0;
};

// What the sync answers carry besides messages: a contact or group added or
// changed (its whole record, as it stands when the answer is made), removed,
// or a group whose members changed, announced in ModChatRoomMemberList.
enum class EventKind { Message, ContactChanged, ContactRemoved, MembersChanged };
struct Event {
  EventKind kind = EventKind::Message;
  IncomingMessage message;  // Message
  std::string userName;     // the others
};

struct StatusNotify {  // a webwxstatusnotify of the client
  long long code = 0;
  std::string fromUserName, toUserName, clientMsgId;
  int64_t time = 0;
};

struct SentMessage {  // from the client, as decoded from its JSON body
  std::string fromUserName, toUserName, content;
  long long type = 0;
  std::string clientMsgId, localId;
  bool accepted = false;
  int64_t time = 0;
};

// What the redirect page hands out: three cookies, and the session's keys
// that the page's body names as well.
struct LoginGrant {
  std::string wxsid, wxuin, dataTicket;
  std::string skey, passTicket;
};

struct LoginAnswer {
  int code;                  // 408 waiting, 201 scanned, 200 confirmed, 400 unknown uuid
  std::string ticket;        // with 200
};

struct SyncAnswer {
  int ret = 0;                         // 0 or 1101 (not logged in)
  std::vector<IncomingMessage> messages;
  // User names, each once, in the order of their last change.
  std::vector<std::string> changed, removed, membersChanged;
  bool continueFlag = false;  // more waits: sync again at once
  std::vector<SyncKey> keys;
  std::string skey;
};

// One page of the directory: entries [first, end) of the served list, and
// the Seq that asks for the next page (0 on the last).
struct DirectoryPage {
  size_t first = 0, end = 0;
  uint64_t nextSeq = 0;
};

struct SyncCheckAnswer {
  std::string retcode, selector;
};

// How a sync is answered. ByKey, as the real service: the answer holds every
// message after the position the asked keys stand for, so the same keys get
// the same messages again until the client moves on. Once: a sync with the
// current keys empties the queue, any other keys get nothing.
enum class SyncMode { ByKey, Once };
const char *SyncModeName(SyncMode mode);

class Service {
 public:
  // A login's QR code expires `qrExpiry` after its login page, unless it
  // was confirmed by then.
  Service(const AccountShape &account, std::chrono::milliseconds hold, std::chrono::milliseconds latency,
          std::chrono::seconds qrExpiry);

  std::chrono::milliseconds hold() const { return hold_; }

  // Login endpoint.
  std::string StartLogin();  // a new uuid; the earlier one expires
  // A push login: a new uuid whose polls wait for the phone's answer to its
  // prompt (Confirm or DeclinePush); the earlier one expires.
  std::string StartPushLogin();
  bool KnowsUuid(const std::string &uuid) const;
  LoginAnswer WaitLogin(const std::string &uuid, bool tipScan);
  // Web endpoint: the redirect page turns a ticket into a session.
  std::optional<LoginGrant> CompleteLogin(const std::string &ticket, const std::string &uuid);

  // Whether the service ever gave out this value of this kind.
  bool WasHandedOut(ValueKind kind, const std::string &value) const;

  // The session gate: the sid of the logged-in session, if `sid` is it.
  bool IsSession(const std::string &sid) const;
  std::string SessionSkey() const;
  // `read` is called with the account while no one changes it.
  template <class F>
  auto ReadAccount(F read) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return read(account_);
  }
  uint64_t SelfUin() const;
  std::optional<Person> FindPerson(const std::string &userName) const;
  // A head image's seed: a person's or a group's; none for an unknown name.
  std::optional<uint64_t> HeadSeed(const std::string &userName) const;
  // The page that `seq` asks for ("0" or none: the first); none for a seq
  // never handed out in this session.
  std::optional<DirectoryPage> PageOf(const std::optional<std::string> &seq);
  void RecordStatusNotify(StatusNotify notify);
  std::vector<StatusNotify> StatusNotifies() const;
  std::vector<SyncKey> CurrentKeys();  // handed out: the init answer names them

  SyncAnswer Sync(const std::string &sid, const std::vector<SyncKey> &keys);
  // `keys`: those the sync check names (empty: the current ones).
  SyncCheckAnswer WaitSyncCheck(const std::string &sid, const std::vector<SyncKey> &keys);
  // Records the message; returns the Ret of the answer.
  int Send(const std::string &sid, SentMessage message);

  // Control interface.
  bool Scan();
  bool Confirm();  // after the scan, or the push login's prompt
  bool DeclinePush();  // the phone's 取消 on a push login's prompt: its uuid is void
  bool ExpireCode();  // the code of the login in progress expires now
  // Queues the messages as one batch: one sync answer carries them all.
  bool QueueMessages(std::vector<IncomingMessage> messages, std::string &error);
  std::vector<SentMessage> Sent() const;
  // Every message queued for the client, in order, delivered or not.
  std::vector<IncomingMessage> Queued() const;
  // Messages of sessions that ended before the client's keys had passed
  // them: the client may have had them in its last answer, or never.
  std::vector<IncomingMessage> Unconfirmed() const;
  // A fresh account; the contacts at the indices of `sharedUin` (each below
  // the count) all carry the Uin of the first of them, as the service allows.
  // `pageSize`: entries per directory page, 0 for one answer.
  void SetAccount(const AccountShape &shape, const std::vector<size_t> &sharedUin = {});
  AccountShape Shape() const;
  void SetPageSize(size_t pageSize);
  // At most `events` messages and changes a sync answer (0: all).
  void SetSyncBatch(size_t events);

  // The phone's side of the account; each is announced in the next sync
  // answer. False (and `error`) when the name is not a current one.
  bool Rename(const std::string &userName, const std::optional<std::string> &nickName,
              const std::optional<std::string> &remarkName, std::string &error);
  bool Remove(const std::string &userName, std::string &error);
  // A new friend at the end of the directory; the person with its user name and id.
  Person AddFriend(Person draft);
  // Someone the service knows who is in no list of the client.
  Person AddStranger(const std::string &nickName);
  // The last message queued in `chat` (or the one with `msgId`) is revoked:
  // a revoke message follows. Returns the revoked message's id.
  std::optional<uint64_t> Revoke(const std::string &chat, uint64_t msgId, std::string &error);
  // The user read `chat` on the phone.
  bool ReadOnPhone(const std::string &chat, std::string &error);
  // Members join (people known by user name, or new ones by nickname) or
  // leave; returns the user names of those who joined.
  struct MemberChange {
    std::string group;
    std::vector<std::string> add, addNew, remove;
    bool inChatRoomList = false;  // announced in ModChatRoomMemberList rather than ModContactList
  };
  std::optional<std::vector<std::string>> ChangeMembers(const MemberChange &change, std::string &error);
  void SetRefuseSends(int count);  // -1 refuses until reset
  void SetHeadDelay(std::chrono::milliseconds delay);
  std::chrono::milliseconds HeadDelay() const;
  // How long every answer of the service's endpoints is held back.
  void SetLatency(std::chrono::milliseconds latency);
  std::chrono::milliseconds Latency() const;
  // Holding answers back until released: every head image (empty
  // `userName`) or the one of `userName`, each held and released on its
  // own; every send. Released ones go on at once.
  void HoldHeads(bool hold, const std::string &userName);
  void HoldSends(bool hold);
  // The contact directory or the profile answered as slowly as a real
  // service with a long list may: held until released.
  enum class LoadingPart { Contacts, Profile };
  void HoldLoading(LoadingPart part, bool hold);
  void WaitWhileLoadingHeld(LoadingPart part);
  // The head image request of `userName` from start to answer: waits while
  // it is held, counts the requests in flight meanwhile. End with HeadDone.
  void HeadStarted(const std::string &userName);
  void HeadDone();
  void WaitWhileSendHeld();
  void SetSyncMode(SyncMode mode);
  bool LogOut();
  std::string StateJson();
  void Stop();  // ends every long poll at once

 private:
  // A new uuid whose login begins at `stage`; the earlier one expires.
  std::string StartLoginAt(LoginStage stage);
  // Whether `sid` names the logged-in session; the lock is held by the caller.
  bool LiveSession(const std::string &sid) const;
  struct Session {
    std::string sid, skey, dataTicket, passTicket;
    uint64_t generation = 0;
    bool loggedOut = false;
    std::deque<Event> queue;            // Once: not yet delivered
    std::vector<Event> log;             // ByKey: every event, in order
    std::vector<std::pair<uint64_t, size_t>> pageSeqs;  // directory Seqs handed out, each with its offset
    std::vector<size_t> covered{0};     // ByKey: per generation, how much of the log its keys have
    size_t confirmed = 0;               // how much of the log the keys the client asked with have
  };
  // The client asked with the keys of generation `g`: it has what they cover; the lock is held.
  void Confirm(uint64_t g);
  // The session is over: what the client had not confirmed is noted; the lock is held.
  void EndSession();
  // The generation whose keys these are, or none; the lock is held.
  std::optional<uint64_t> GenerationOf(const std::vector<SyncKey> &keys) const;
  // Events waiting for a client that holds generation `g`; the lock is held.
  size_t Waiting(uint64_t g) const;
  // The sync check's selector for what waits for generation `g`; the lock is held.
  std::string Selector(uint64_t g) const;
  // Adds a person new to the service and hands out their values; the lock is held.
  size_t AddNewcomer(Person p);
  // Queues events for the client; the lock is held.
  void Announce(std::vector<Event> events);
  // The first sync's status message after a login: the recent chats.
  IncomingMessage RecentChats() const;
  std::vector<SyncKey> KeysOf(uint64_t generation) const;
  // KeysOf, the values recorded as handed out.
  std::vector<SyncKey> HandOutKeys(uint64_t generation);
  void HandOutAccount();
  template <class Pred>
  bool WaitFor(std::unique_lock<std::mutex> &lock, Pred pred);
  template <class Pred>
  bool WaitUntil(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point end, Pred pred);
  // Whether the code of the login in progress has expired; the lock is held.
  bool CodeExpired();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const std::chrono::milliseconds hold_;
  bool stopping_ = false;

  Account account_;
  AccountShape shape_;
  size_t pageSize_ = 0;
  size_t syncBatch_ = 0;
  uint64_t logins_ = 0;
  uint64_t accountVersion_ = 0;  // counts every change of who is who, for the phone page
  std::vector<StatusNotify> statusNotifies_;
  std::string uuid_, ticket_;
  LoginStage stage_ = LoginStage::None;
  const std::chrono::seconds qrExpiry_;
  std::chrono::steady_clock::time_point codeExpires_;
  std::optional<Session> session_;
  std::vector<SentMessage> sent_;
  std::vector<IncomingMessage> queued_;
  std::vector<IncomingMessage> unconfirmed_;
  std::vector<uint64_t> revoked_;  // msgIds
  int refuseSends_ = 0;
  SyncMode syncMode_ = SyncMode::ByKey;
  std::chrono::milliseconds headDelay_{0};
  std::chrono::milliseconds latency_{0};
  HandedOut handedOut_;
  bool holdAllHeads_ = false, holdSends_ = false, holdContacts_ = false, holdProfile_ = false;
  std::vector<std::string> heldHeads_;  // user names
  int headsInFlight_ = 0, maxHeadsInFlight_ = 0, sendsHeld_ = 0;
  uint64_t nextMsgId_ = 0;
};

}  // namespace sim
