#include "sim/request_log.h"

namespace sim {

// The number is given under the lock, so the order in records_ is also the order of seq.
void RequestLog::Add(RequestRecord record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record.seq = next_++;
  records_.push_back(std::move(record));
  // A long run (days of sync checks) must not grow without end: keep the newest.
  if (records_.size() > kKeep) records_.erase(records_.begin(), records_.begin() + kKeep / 10);
}

// Returns records with a number above seq, so a reader can pass the last number it saw. Numbering
// goes on after Clear and after old records are dropped, which keeps that number valid.
std::vector<RequestRecord> RequestLog::Since(uint64_t seq) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RequestRecord> out;
  for (const RequestRecord &r : records_)
    if (r.seq > seq) out.push_back(r);
  return out;
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

void RequestLog::AddProtocolFault(ProtocolFault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault.seq = nextFault_++;
  // Once full, the list keeps the earliest faults and drops later ones, though their numbers are
  // still used up.
  if (protocolFaults_.size() < kKeepFaults) protocolFaults_.push_back(std::move(fault));
}

std::vector<ProtocolFault> RequestLog::ProtocolFaults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return protocolFaults_;
}

namespace {
const char *const kFaultNames[kFaultKindCount] = {"drop", "500", "empty", "garbage", "stall", "cut", "refuse", "logout", "slow"};
}

std::optional<FaultKind> ParseFaultKind(const std::string &name) {
  for (int i = 0; i < kFaultKindCount; ++i)
    if (name == kFaultNames[i]) return static_cast<FaultKind>(i);
  return std::nullopt;
}

const char *FaultKindName(FaultKind kind) { return kFaultNames[static_cast<int>(kind)]; }

void FaultPlan::Add(Fault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(std::move(fault));
}

void FaultPlan::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
  schedule_.reset();
  refuseUntil_ = {};
  refuseFrom_.reset();
}

void FaultPlan::Schedule(FaultSchedule schedule) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Seeding again and zeroing drawn_ makes a repeated schedule start from its first draw.
  rng_.seed(schedule.seed);
  drawn_ = 0;
  // The check for empty kinds also keeps Take from a modulo by zero.
  if (schedule.rate > 0 && !schedule.kinds.empty()) schedule_ = std::move(schedule);
  else schedule_.reset();
}

std::optional<Fault> FaultPlan::Take(const std::string &endpoint, const std::string &target) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::optional<Fault> taken;
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->endpoint.empty() && it->endpoint != endpoint) continue;
    if (target.find(it->match) == std::string::npos) continue;
    taken = *it;
    if (it->count > 0 && --it->count == 0) faults_.erase(it);
    break;
  }
  if (!taken && schedule_ && (schedule_->limit < 0 || drawn_ < schedule_->limit)) {
    bool matches = schedule_->matches.empty();
    for (const std::string &part : schedule_->matches) matches = matches || target.find(part) != std::string::npos;
    // Every matching request draws the same numbers, fault or not: the n-th
    // matching request of a seed always gets the same.
    const double roll = matches ? std::uniform_real_distribution<double>(0, 1)(rng_) : 1;
    const size_t which = matches ? rng_() % schedule_->kinds.size() : 0;
    const size_t cut = matches ? rng_() % 2048 : 0;
    if (roll < schedule_->rate) {
      Fault f{schedule_->kinds[which], endpoint, "", 1, std::chrono::milliseconds(0), cut};
      f.stall = f.kind == FaultKind::Refuse ? schedule_->refuse : schedule_->stall;
      taken = f;
      ++drawn_;
    }
  }
  if (taken) {
    ++injected_[static_cast<int>(taken->kind)];
    if (taken->kind == FaultKind::Refuse) {
      refuseFrom_ = std::chrono::steady_clock::now();
      refuseUntil_ = *refuseFrom_ + taken->stall;
    }
  }
  return taken;
}

std::vector<Fault> FaultPlan::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

bool FaultPlan::Refusing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::chrono::steady_clock::now() < refuseUntil_;
}

bool FaultPlan::OpenBeforeTheLastRefusal(std::chrono::steady_clock::time_point firstRead) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refuseFrom_ && firstRead < *refuseFrom_;
}

std::array<uint64_t, kFaultKindCount> FaultPlan::Injected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return injected_;
}

void FaultPlan::ConnectionDropped(bool atItsFirstRequest) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++drops_.all;
  if (atItsFirstRequest) ++drops_.atTheirFirstRequest;
}

FaultPlan::Drops FaultPlan::ConnectionsDropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return drops_;
}

}  // namespace sim
