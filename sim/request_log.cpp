#include "sim/request_log.h"

namespace sim {

void RequestLog::Add(RequestRecord record) {
  std::lock_guard<std::mutex> lock(mutex_);
  record.seq = next_++;
  records_.push_back(std::move(record));
  // A long run (days of sync checks) must not grow without end: keep the newest.
  if (records_.size() > kKeep) records_.erase(records_.begin(), records_.begin() + kKeep / 10);
}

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
  if (protocolFaults_.size() < kKeepFaults) protocolFaults_.push_back(std::move(fault));
}

std::vector<ProtocolFault> RequestLog::ProtocolFaults() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return protocolFaults_;
}

namespace {
const char *const kFaultNames[] = {"drop", "500", "empty", "garbage", "stall"};
}

std::optional<FaultKind> ParseFaultKind(const std::string &name) {
  for (int i = 0; i < 5; ++i)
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
}

std::optional<Fault> FaultPlan::Take(const std::string &endpoint, const std::string &target) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (!it->endpoint.empty() && it->endpoint != endpoint) continue;
    if (target.find(it->match) == std::string::npos) continue;
    Fault f = *it;
    if (it->count > 0 && --it->count == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

std::vector<Fault> FaultPlan::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return faults_;
}

}  // namespace sim
