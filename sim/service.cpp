/*
 * Plays the server side of one login at a time, from code to ticket to session, and then delivers
 * account events to that session through syncs. StartLogin or StartPushLogin opens a code, Scan
 * and Confirm move its stage, WaitLogin reports the stage to the polls, and CompleteLogin trades
 * the ticket for a session. After that Announce appends events to the session, WaitSyncCheck tells
 * that some wait, and Sync hands them out and moves the keys one generation on. Helpers such as
 * Announce, EndSession, GenerationOf and CodeExpired run under the caller's lock; mutex_ is not
 * recursive, so they must not call a method that takes it. A change that a held request waits for
 * has to be followed by changed_.notify_all(), or the request sleeps on until its time runs out.
 */
#include "sim/service.h"

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

#include "sim/shapes.h"

namespace sim {
namespace {
// Wall-clock seconds, for the times stamped on messages. Deadlines use steady_clock instead, so
// setting the system clock does not move them.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }
}  // namespace

// The names appear as "login" in StateJson. Completed reads "logged-in", unlike its enumerator.
// The return after the switch covers a value outside the enum.
const char *LoginStageName(LoginStage stage) {
  switch (stage) {
    case LoginStage::None: return "none";
    case LoginStage::Waiting: return "waiting";
    case LoginStage::Scanned: return "scanned";
    case LoginStage::PushWaiting: return "push-waiting";
    case LoginStage::Confirmed: return "confirmed";
    case LoginStage::Completed: return "logged-in";
    case LoginStage::Expired: return "expired";
  }
  return "none";
}

Service::Service(const AccountShape &account, std::chrono::milliseconds hold, std::chrono::milliseconds latency,
                 std::chrono::seconds qrExpiry)
    : hold_(hold), account_(MakeAccount(account)), shape_(account), qrExpiry_(qrExpiry), latency_(latency) {
  HandOutAccount();
}

// A real account hands out Uin 0 for everyone but the user: 0 never counts
// as a Uin given, so a client that sends it is seen.
void Service::HandOutAccount() {
  // Runs again after each change of names or Uins (CompleteLogin, SetAccount), because
  // WasHandedOut can only recognise what was added here.
  handedOut_.Add(ValueKind::Uin, std::to_string(account_.self.uin));
  handedOut_.Add(ValueKind::UserName, account_.self.userName);
  for (const Person &p : account_.people) {
    if (account_.ServedUin(p) != 0) handedOut_.Add(ValueKind::Uin, std::to_string(p.uin));
    handedOut_.Add(ValueKind::UserName, p.userName);
  }
  for (const Group &g : account_.groups) {
    handedOut_.Add(ValueKind::UserName, g.userName);
    handedOut_.Add(ValueKind::ChatRoomId, g.encryChatRoomId);
  }
}

bool Service::WasHandedOut(ValueKind kind, const std::string &value) const {
  return handedOut_.Knows(kind, value);
}

// Waits at most hold_, counted from now, for `pred` to become true.
template <class Pred>
bool Service::WaitFor(std::unique_lock<std::mutex> &lock, Pred pred) {
  return WaitUntil(lock, std::chrono::steady_clock::now() + hold_, pred);
}

template <class Pred>
bool Service::WaitUntil(std::unique_lock<std::mutex> &lock, std::chrono::steady_clock::time_point end, Pred pred) {
  // True only when `pred` came true and the service is not stopping; a timeout and Stop both give
  // false. The lock is released while waiting and held again when `pred` runs and on return, so
  // `pred` may read any guarded state, and callers must look at that state afresh afterwards.
  return changed_.wait_until(lock, end, [&] { return stopping_ || pred(); }) && !stopping_;
}

// No timer runs: the deadline takes effect when someone asks, and asking moves the stage to
// Expired. Callers therefore call this before they compare stage_. A Confirmed or Completed login
// no longer expires, while a declined or voided one counts as expired whatever its deadline.
bool Service::CodeExpired() {
  const bool open = stage_ == LoginStage::Waiting || stage_ == LoginStage::Scanned || stage_ == LoginStage::PushWaiting;
  if (open && std::chrono::steady_clock::now() >= codeExpires_) stage_ = LoginStage::Expired;
  return stage_ == LoginStage::Expired;
}

std::string Service::StartLogin() { return StartLoginAt(LoginStage::Waiting); }

std::string Service::StartPushLogin() { return StartLoginAt(LoginStage::PushWaiting); }

std::string Service::StartLoginAt(LoginStage stage) {
  std::lock_guard<std::mutex> lock(mutex_);
  uuid_ = NewUuid();
  handedOut_.Add(ValueKind::Uuid, uuid_);
  // Clearing the ticket and replacing uuid_ voids a confirmed login that was not completed yet.
  // The notify below wakes polls held on the earlier uuid, which then answer 400.
  ticket_.clear();
  stage_ = stage;
  codeExpires_ = std::chrono::steady_clock::now() + qrExpiry_;
  changed_.notify_all();
  return uuid_;
}

// Compares with the latest uuid only and does not look at expiry; WaitLogin is what turns an
// expired code into 400.
bool Service::KnowsUuid(const std::string &uuid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !uuid.empty() && uuid == uuid_;
}

LoginAnswer Service::WaitLogin(const std::string &uuid, bool tipScan) {
  std::unique_lock<std::mutex> lock(mutex_);
  // An unknown, earlier or expired code: the service no longer knows it.
  auto gone = [&] { return uuid != uuid_ || CodeExpired(); };
  // Before the first login uuid_ is empty too, so an empty uuid has to be refused on its own or it
  // would match.
  if (uuid.empty() || gone()) return {400, {}};
  // The scan poll reports the scan also when the confirmation came first:
  // its client waits for nothing else.
  auto ready = [&] {
    // A code that vanished counts as ready, so that the poll ends at once and not after the full
    // hold.
    if (gone()) return true;
    return tipScan ? stage_ != LoginStage::Waiting && stage_ != LoginStage::PushWaiting
                   : stage_ == LoginStage::Confirmed || stage_ == LoginStage::Completed;
  };
  // A held poll ends when the code expires.
  if (!ready()) WaitUntil(lock, std::min(std::chrono::steady_clock::now() + hold_, codeExpires_), ready);
  if (gone()) return {400, {}};
  // Once confirmed, both polls get the redirect answer, as the real service gives it.
  if (stage_ == LoginStage::Confirmed || stage_ == LoginStage::Completed) return {200, ticket_};
  // Here the stage can only be Waiting, PushWaiting or Scanned. The scan poll tells them apart,
  // 408 or 201; the confirmation poll answers 408 for all three.
  if (tipScan) return {stage_ == LoginStage::Waiting || stage_ == LoginStage::PushWaiting ? 408 : 201, {}};
  return {408, {}};
}

std::optional<LoginGrant> Service::CompleteLogin(const std::string &ticket,
                                                     const std::string &uuid) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a Confirmed stage passes, and the next step leaves it, so a ticket works once: a second
  // request with the same ticket gets nothing.
  if (stage_ != LoginStage::Confirmed || ticket.empty() || ticket != ticket_ || uuid != uuid_)
    return std::nullopt;
  stage_ = LoginStage::Completed;
  Session s;
  s.sid = NewSid();
  s.skey = NewSkey();
  s.dataTicket = NewDataTicket();
  s.passTicket = NewPassTicket();
  handedOut_.Add(ValueKind::Sid, s.sid);
  handedOut_.Add(ValueKind::Skey, s.skey);
  handedOut_.Add(ValueKind::DataTicket, s.dataTicket);
  handedOut_.Add(ValueKind::PassTicket, s.passTicket);
  s.generation = 0;
  // Must run while session_ is still the old session, whose log it reads. A session that LogOut
  // ended was noted there already, and the check keeps its messages from being noted twice.
  if (session_ && !session_->loggedOut) EndSession();
  // The new login's number goes to the account before HandOutAccount, so that the values recorded
  // are those of this login.
  account_.NewLogin(++logins_);
  ++accountVersion_;
  HandOutAccount();
  session_ = s;  // a new login ends the one before
  // Comes after session_ is set, because Announce puts events only into a live session; earlier,
  // the message would miss this one's first sync.
  if (account_.mode == AccountMode::Real) Announce({Event{EventKind::Message, RecentChats(), {}}});
  changed_.notify_all();
  return LoginGrant{s.sid, std::to_string(account_.self.uin), s.dataTicket, s.skey, s.passTicket};
}

bool Service::IsSession(const std::string &sid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return LiveSession(sid);
}

// A logged-out session stays in session_ so that its values can still be read, hence the separate
// check of loggedOut.
bool Service::LiveSession(const std::string &sid) const {
  return session_ && !session_->loggedOut && !sid.empty() && sid == session_->sid;
}

std::string Service::SessionSkey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_ ? session_->skey : std::string();
}

uint64_t Service::SelfUin() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return account_.self.uin;
}

// Returns a copy: the pointer leads into account_, which may change as soon as the lock is
// released.
std::optional<Person> Service::FindPerson(const std::string &userName) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Person *p = account_.FindPerson(userName);
  return p ? std::optional<Person>(*p) : std::nullopt;
}

std::optional<uint64_t> Service::HeadSeed(const std::string &userName) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const Person *p = account_.FindPerson(userName)) return p->uin;
  if (const Group *g = account_.FindGroup(userName)) return g->headSeq;
  return std::nullopt;
}

std::optional<DirectoryPage> Service::PageOf(const std::optional<std::string> &seq) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_) return std::nullopt;
  DirectoryPage page;
  if (seq && *seq != "0") {
    // The Seq is compared as text, so a differently written number such as "01000103" is not
    // recognised. A known Seq stays in the list and can be asked for again.
    const auto known = std::find_if(session_->pageSeqs.begin(), session_->pageSeqs.end(),
                                    [&](const auto &s) { return std::to_string(s.first) == *seq; });
    if (known == session_->pageSeqs.end()) return std::nullopt;
    page.first = known->second;
  }
  size_t saved = 0;
  // Saved groups count as entries of the served list besides the directory's own, so page offsets
  // run over both.
  for (const Group &g : account_.groups) saved += g.saved;
  const size_t total = account_.directory.size() + saved;
  // SetAccount may have shrunk the list since the Seq was given out; the clamp then yields an
  // empty page and keeps first from passing end.
  page.first = std::min(page.first, total);
  page.end = pageSize_ == 0 ? total : std::min(total, page.first + pageSize_);
  if (page.end < total) {
    // Opaque to the client; unique within the session.
    page.nextSeq = 1000003ULL * (session_->pageSeqs.size() + 1) + page.end;
    session_->pageSeqs.emplace_back(page.nextSeq, page.end);
    handedOut_.Add(ValueKind::DirectorySeq, std::to_string(page.nextSeq));
  }
  return page;
}

void Service::RecordStatusNotify(StatusNotify notify) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces whatever time the caller filled in.
  notify.time = Now();
  statusNotifies_.push_back(std::move(notify));
}

std::vector<StatusNotify> Service::StatusNotifies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return statusNotifies_;
}

std::vector<SyncKey> Service::KeysOf(uint64_t generation) const {
  // Every key grows with every sync, each by its own step, as the real ones
  // do; key 3 passes from nine digits to ten within the first syncs.
  struct Growth {
    int key;
    uint64_t base, step;
  };
  static const Growth kGrowth[kSyncKeyCount] = {
      {1, 653203000, 1}, {2, 653203520, 3}, {3, 999999980, 7}, {1000, 1765950000, 1}};
  std::vector<SyncKey> keys;
  // Generation 0 gives key 3 the value 999999980, generation 2 gives 999999994 and generation 3
  // gives 1000000001, the first with ten digits. Key 1 has step 1, which lets GenerationOf read
  // the generation straight from its value.
  for (const Growth &g : kGrowth) keys.push_back({g.key, g.base + g.step * generation});
  return keys;
}

std::vector<SyncKey> Service::HandOutKeys(uint64_t generation) {
  std::vector<SyncKey> keys = KeysOf(generation);
  for (const SyncKey &k : keys) handedOut_.Add(ValueKind::SyncKey, std::to_string(k.val));
  return keys;
}

std::vector<SyncKey> Service::CurrentKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  return HandOutKeys(session_ ? session_->generation : 0);
}

// Needs a session. A client may name only keys 1, 2 and 3; further keys are not compared.
std::optional<uint64_t> Service::GenerationOf(const std::vector<SyncKey> &keys) const {
  if (keys.size() < 3) return std::nullopt;
  const uint64_t base = KeysOf(0)[0].val;
  // The values are unsigned, so the test against base must come before the subtraction, which
  // would otherwise wrap. Refusing generations above the current one also keeps every result a
  // valid index into covered.
  if (keys[0].key != 1 || keys[0].val < base || keys[0].val - base > session_->generation) return std::nullopt;
  const uint64_t g = keys[0].val - base;
  const std::vector<SyncKey> expected = KeysOf(g);
  // Key 1 alone does not prove the set: 653203002 stands for generation 2, so key 2 must be
  // 653203526 and key 3 999999994, or the keys are unknown.
  for (size_t i = 0; i < 3; ++i)
    if (keys[i].key != expected[i].key || keys[i].val != expected[i].val) return std::nullopt;
  return g;
}

// In Once mode `g` plays no part, since whatever is still in the queue is undelivered. In ByKey
// mode it must be a generation that covered has an entry for. Selector has to look at the same
// events, or a check could wake for news and then report none.
size_t Service::Waiting(uint64_t g) const {
  if (syncMode_ == SyncMode::Once) return session_->queue.size();
  return session_->log.size() - session_->covered[g];
}

std::string Service::Selector(uint64_t g) const {
  std::vector<const Event *> waiting;
  if (syncMode_ == SyncMode::Once) {
    for (const Event &e : session_->queue) waiting.push_back(&e);
  } else {
    for (size_t i = session_->covered[g]; i < session_->log.size(); ++i) waiting.push_back(&session_->log[i]);
  }
  if (waiting.empty()) return "0";
  if (account_.mode == AccountMode::Classic) return "6";
  bool changes = false;
  for (const Event *e : waiting) {
    // One ordinary message decides the answer whatever else waits: a changed contact followed by a
    // text gives "2", a changed contact with a type 51 message gives "4", and type 51 messages
    // alone give "7".
    if (e->kind == EventKind::Message && e->message.msgType != 51) return "2";
    changes |= e->kind != EventKind::Message;
  }
  return changes ? "4" : "7";  // 7: only what the user did on the phone
}

namespace {
// Adds `name` at the end of `names`, taking out an earlier mention.
void Last(std::vector<std::string> &names, const std::string &name) {
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
  names.push_back(name);
}

// Sorts events into the answer's separate lists, so the order between kinds is lost; a contact
// changed and then removed within the range stands in both lists.
template <class It>
void Fill(SyncAnswer &a, It begin, It end) {
  for (It it = begin; it != end; ++it) {
    switch (it->kind) {
      case EventKind::Message: a.messages.push_back(it->message); break;
      case EventKind::ContactChanged: Last(a.changed, it->userName); break;
      case EventKind::ContactRemoved: Last(a.removed, it->userName); break;
      case EventKind::MembersChanged: Last(a.membersChanged, it->userName); break;
    }
  }
}
}  // namespace

SyncAnswer Service::Sync(const std::string &sid, const std::vector<SyncKey> &keys) {
  std::lock_guard<std::mutex> lock(mutex_);
  SyncAnswer a;
  if (!LiveSession(sid)) {
    a.ret = 1101;
    return a;
  }
  const std::optional<uint64_t> asked = GenerationOf(keys);
  // Asking with a generation's keys proves that the client received the answer that carried them,
  // so this counts even when the sync below delivers nothing.
  if (asked) Confirm(*asked);
  // At most syncBatch_ events an answer; ContinueFlag tells that more wait.
  auto cap = [this](size_t from, size_t end) { return syncBatch_ ? std::min(end, from + syncBatch_) : end; };
  // With covered {0, 3}, ten events in the log and a batch of 4, keys of generation 1 bring events
  // 3 to 6 and set continueFlag; generation 2 then covers 7. Asking with generation 1 again starts
  // at 3 once more.
  if (syncMode_ == SyncMode::ByKey && asked) {
    // Everything after what the asked keys have; the same keys bring it again.
    const size_t from = session_->covered[*asked], to = cap(from, session_->log.size());
    Fill(a, session_->log.begin() + from, session_->log.begin() + to);
    a.continueFlag = to < session_->log.size();
    // The generation and covered grow together, so covered has exactly one entry per generation
    // from 0 to the current one. Advancing one without the other would break the indexing in
    // Waiting, Selector and Confirm.
    ++session_->generation;
    session_->covered.push_back(to);
    // Unknown keys leave `asked` empty, which never equals a number, so they do not drain the
    // queue.
    changed_.notify_all();
  } else if (syncMode_ == SyncMode::Once && asked == session_->generation) {
    // Delivered once: the queue empties into this answer, the keys move on.
    const size_t taken = cap(0, session_->queue.size());
    Fill(a, session_->queue.begin(), session_->queue.begin() + taken);
    session_->queue.erase(session_->queue.begin(), session_->queue.begin() + taken);
    a.continueFlag = !session_->queue.empty();
    ++session_->generation;
    // What has left the queue is the front part of the log: five events logged and two still
    // queued means three covered.
    session_->covered.push_back(session_->log.size() - session_->queue.size());
    changed_.notify_all();
  }
  // Keys never handed out get no messages, only the current keys to catch up with.
  a.keys = HandOutKeys(session_->generation);
  a.skey = session_->skey;
  return a;
}

// Holds the request until something waits for the client's keys, the session ends or the hold runs
// out. It delivers nothing and does not advance the keys; the client has to call Sync for that.
SyncCheckAnswer Service::WaitSyncCheck(const std::string &sid, const std::vector<SyncKey> &keys) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto gone = [&] { return !LiveSession(sid); };
  // Evaluated anew at each wake, because a sync may have moved the generation meanwhile. Missing
  // or unknown keys are treated as the current ones. It reads session_, so gone() has to be tested
  // first.
  auto asked = [&] {
    const std::optional<uint64_t> g = keys.empty() ? std::optional<uint64_t>(session_->generation) : GenerationOf(keys);
    return g.value_or(session_->generation);
  };
  auto news = [&] { return gone() || Waiting(asked()) > 0; };
  if (!keys.empty() && !gone()) {
    // This is the overload that takes a generation and expects the lock, not the phone's
    // Confirm(), which would lock mutex_ a second time.
    if (const std::optional<uint64_t> g = GenerationOf(keys)) Confirm(*g);
  }
  if (!news()) WaitFor(lock, news);
  if (gone()) return {"1101", "0"};
  // After a timeout nothing waits, and Selector turns that into "0".
  return {"0", Selector(asked())};
}

int Service::Send(const std::string &sid, SentMessage message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a live session the message is not recorded at all, whereas a message refused below is
  // kept in sent_ with accepted false.
  if (!LiveSession(sid)) return 1101;
  message.time = Now();
  int ret = 0;
  if (refuseSends_ != 0) {
    ret = 1205;  // the service's "sending too often"
    // A positive count runs down, so 2 refuses the next two sends; -1 is left as it is and refuses
    // until it is set anew. A refusal comes before the look at the recipient, so it hides an
    // unknown one.
    if (refuseSends_ > 0) --refuseSends_;
  } else {
    const Person *p = account_.FindPerson(message.toUserName);
    if (!(p && !p->removed) && !account_.FindGroup(message.toUserName)) ret = 1204;  // no such recipient
  }
  message.accepted = ret == 0;
  sent_.push_back(std::move(message));
  changed_.notify_all();
  return ret;
}

bool Service::Scan() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A push login has no code to scan, so PushWaiting is refused here; it goes straight to Confirm.
  if (CodeExpired() || stage_ != LoginStage::Waiting) return false;
  stage_ = LoginStage::Scanned;
  changed_.notify_all();
  return true;
}

bool Service::Confirm() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (CodeExpired() || (stage_ != LoginStage::Scanned && stage_ != LoginStage::PushWaiting)) return false;
  stage_ = LoginStage::Confirmed;
  // The ticket exists from here on. Stage and ticket change under one lock, so a poll that sees
  // Confirmed also finds its ticket.
  ticket_ = NewTicket();
  handedOut_.Add(ValueKind::Ticket, ticket_);
  changed_.notify_all();
  return true;
}

bool Service::DeclinePush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (CodeExpired() || stage_ != LoginStage::PushWaiting) return false;
  // Expired makes the held polls answer 400, just as a code that ran out does.
  stage_ = LoginStage::Expired;
  changed_.notify_all();
  return true;
}

bool Service::ExpireCode() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A confirmed login can no longer be voided this way.
  if (stage_ != LoginStage::Waiting && stage_ != LoginStage::Scanned && stage_ != LoginStage::PushWaiting) return false;
  stage_ = LoginStage::Expired;
  changed_.notify_all();
  return true;
}

bool Service::QueueMessages(std::vector<IncomingMessage> messages, std::string &error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_ || session_->loggedOut) {
    error = "no logged-in session";
    return false;
  }
  std::vector<Event> events;
  // An unknown sender is queued as well: the client has to cope with it.
  for (IncomingMessage &m : messages) events.push_back(Event{EventKind::Message, std::move(m), {}});
  // The whole batch is added under one hold of the lock, so no sync can see just a part of it.
  Announce(std::move(events));
  return true;
}

// Takes effect even without a live session: messages still get an id and a place in queued_, and
// changes still count in accountVersion_, but nothing is kept for a later login to deliver.
void Service::Announce(std::vector<Event> events) {
  for (Event &e : events) {
    if (e.kind != EventKind::Message) ++accountVersion_;
    if (e.kind == EventKind::Message) {
      IncomingMessage &m = e.message;
      // Ids rise by one from 8000000000000000001 and do not restart with a new login. Id,
      // recipient and time must be set before the copies below, so that queued_, log and queue
      // agree.
      m.msgId = 8000000000000000000ULL + ++nextMsgId_;
      if (m.toUserName.empty()) m.toUserName = account_.self.userName;
      m.createTime = Now();
      queued_.push_back(m);
    }
    if (!session_ || session_->loggedOut) continue;
    session_->log.push_back(e);
    // The event goes into both containers whatever the mode: log serves ByKey and queue serves
    // Once. The move comes last because the log needs a whole copy first.
    session_->queue.push_back(std::move(e));
  }
  changed_.notify_all();
}

std::vector<SentMessage> Service::Sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

std::vector<IncomingMessage> Service::Queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queued_;
}

void Service::SetAccount(const AccountShape &shape, const std::vector<size_t> &sharedUin) {
  std::lock_guard<std::mutex> lock(mutex_);
  shape_ = shape;
  account_ = MakeAccount(shape);
  // With sharedUin {2, 5, 7}, people 5 and 7 take the Uin of person 2. An empty list never reaches
  // front(). The indices are not checked here, so the caller must keep them below the number of
  // people.
  for (size_t i : sharedUin) account_.people[i].uin = account_.people[sharedUin.front()].uin;
  // logins_ is not increased, as this is no new login. It must come before HandOutAccount, which
  // records the names as they then stand.
  if (session_ && !session_->loggedOut) account_.NewLogin(logins_);  // the names of the login under way
  ++accountVersion_;
  HandOutAccount();
}

AccountShape Service::Shape() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shape_;
}

void Service::SetSyncBatch(size_t events) {
  std::lock_guard<std::mutex> lock(mutex_);
  syncBatch_ = events;
}

void Service::SetPageSize(size_t pageSize) {
  std::lock_guard<std::mutex> lock(mutex_);
  pageSize_ = pageSize;
}

void Service::SetRefuseSends(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseSends_ = count;
}

void Service::SetHeadDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mutex_);
  headDelay_ = delay;
}

std::chrono::milliseconds Service::HeadDelay() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return headDelay_;
}

void Service::SetLatency(std::chrono::milliseconds latency) {
  std::lock_guard<std::mutex> lock(mutex_);
  latency_ = latency;
}

std::chrono::milliseconds Service::Latency() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return latency_;
}

void Service::HoldHeads(bool hold, const std::string &userName) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The hold on all heads and the holds by name are independent: releasing with an empty name
  // leaves named ones held. A name held twice is released by one call, since every mention is
  // erased.
  if (userName.empty()) {
    holdAllHeads_ = hold;
  } else if (hold) {
    heldHeads_.push_back(userName);
  } else {
    heldHeads_.erase(std::remove(heldHeads_.begin(), heldHeads_.end(), userName), heldHeads_.end());
  }
  changed_.notify_all();
}

void Service::HoldSends(bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  holdSends_ = hold;
  changed_.notify_all();
}

void Service::HoldLoading(LoadingPart part, bool hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  (part == LoadingPart::Contacts ? holdContacts_ : holdProfile_) = hold;
  changed_.notify_all();
}

void Service::WaitWhileLoadingHeld(LoadingPart part) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Has to be a reference: the wait must see HoldLoading change the member, and a copy would keep
  // its first value.
  const bool &held = part == LoadingPart::Contacts ? holdContacts_ : holdProfile_;
  changed_.wait(lock, [&] { return stopping_ || !held; });
}

void Service::HeadStarted(const std::string &userName) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Counted before the wait, so held requests are part of the number in flight and of its maximum.
  maxHeadsInFlight_ = std::max(maxHeadsInFlight_, ++headsInFlight_);
  changed_.wait(lock, [&] {
    return stopping_ || (!holdAllHeads_ && std::find(heldHeads_.begin(), heldHeads_.end(), userName) == heldHeads_.end());
  });
}

// Needs no notify, as no wait depends on the count. Each HeadStarted must be paired with one call,
// or headsInFlight_ stays too high.
void Service::HeadDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  --headsInFlight_;
}

void Service::WaitWhileSendHeld() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait gives up the lock, so StateJson can report the held sends meanwhile.
  ++sendsHeld_;
  changed_.wait(lock, [&] { return stopping_ || !holdSends_; });
  --sendsHeld_;
}


const char *SyncModeName(SyncMode mode) { return mode == SyncMode::ByKey ? "by-key" : "once"; }

void Service::SetSyncMode(SyncMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  syncMode_ = mode;
  // The mode decides what Waiting counts, so held sync checks have to look again.
  changed_.notify_all();
}

void Service::Confirm(uint64_t g) {
  // The maximum matters because a client may repeat older keys: with covered {0, 3, 7}, asking
  // with generation 2 and then 1 leaves confirmed at 7. `g` must come from GenerationOf or be
  // otherwise known to have an entry.
  session_->confirmed = std::max(session_->confirmed, session_->covered[g]);
}

void Service::EndSession() {
  // With ten events logged and seven confirmed, the messages among the last three are noted;
  // contact and member changes are left out. It does not mark the session as ended, so the caller
  // must do that or replace it, to avoid noting them again.
  for (size_t i = session_->confirmed; i < session_->log.size(); ++i)
    if (session_->log[i].kind == EventKind::Message) unconfirmed_.push_back(session_->log[i].message);
}

std::vector<IncomingMessage> Service::Unconfirmed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unconfirmed_;
}

bool Service::LogOut() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!session_ || session_->loggedOut) return false;
  EndSession();
  // The session object stays, so its sid and skey can still be read, but LiveSession refuses it
  // and held sync checks wake to answer 1101.
  session_->loggedOut = true;
  changed_.notify_all();
  return true;
}

// Not const, because listing the keys also records them in handedOut_.
std::string Service::StateJson() {
  std::lock_guard<std::mutex> lock(mutex_);
  nlohmann::ordered_json j;
  j["login"] = LoginStageName(stage_);
  j["uuid"] = uuid_;
  j["loggedIn"] = session_ && !session_->loggedOut;
  j["loggedOut"] = session_ && session_->loggedOut;
  j["sid"] = session_ ? session_->sid : "";
  j["skey"] = session_ ? session_->skey : "";
  j["dataTicket"] = session_ ? session_->dataTicket : "";
  j["uin"] = std::to_string(account_.self.uin);
  j["userName"] = account_.self.userName;
  j["nickName"] = account_.self.nickName;
  nlohmann::ordered_json keys = nlohmann::ordered_json::array();
  // The test that reads them plays the client: they count as handed out.
  for (const SyncKey &k : HandOutKeys(session_ ? session_->generation : 0))
    keys.push_back({{"Key", k.key}, {"Val", k.val}});
  j["syncKeys"] = keys;
  // Counted for a client that holds the keys listed just above, not for the keys the client last
  // asked with.
  j["queued"] = session_ ? Waiting(session_->generation) : 0;
  j["syncMode"] = SyncModeName(syncMode_);
  j["contactCount"] = account_.directory.size();
  j["account"] = AccountModeName(account_.mode);
  j["pageSize"] = pageSize_;
  j["syncBatch"] = syncBatch_;
  j["groupCount"] = account_.groups.size();
  j["accountVersion"] = accountVersion_;
  j["statusNotifyCount"] = statusNotifies_.size();
  j["sentCount"] = sent_.size();
  j["refuseSends"] = refuseSends_;
  j["headDelayMs"] = headDelay_.count();
  j["latencyMs"] = latency_.count();
  j["qrExpiryS"] = qrExpiry_.count();
  j["headsInFlight"] = headsInFlight_;
  j["maxHeadsInFlight"] = maxHeadsInFlight_;
  j["sendsHeld"] = sendsHeld_;
  return j.dump(1);
}

void Service::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Never set back: each wait tests stopping_, so those under way end now and later ones return at
  // once.
  stopping_ = true;
  changed_.notify_all();
}

}  // namespace sim
