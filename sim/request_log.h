// Every request the HTTPS endpoints received, kept for the control interface,
// and the faults that the control interface asked to inject into answers.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct RequestRecord {
  uint64_t seq = 0;
  std::string endpoint;     // "login", "web" or "push"
  std::string method;
  std::string requestLine;  // as received, without CR LF
  std::string rawHeaders;   // the header lines exactly as received, up to the blank line
  std::vector<std::pair<std::string, std::string>> headers;  // parsed, in the order received
  std::string body;
  int64_t timeMs = 0;
};

// A request that brought back a value the service never handed out, or
// none where one belongs: the client broke the protocol.
struct ProtocolFault {
  uint64_t seq = 0;
  std::string request;  // method and target as received
  std::string what;
};

class RequestLog {
 public:
  void Add(RequestRecord record);
  std::vector<RequestRecord> Since(uint64_t seq) const;
  void Clear();  // the requests only: protocol faults stay until the end

  void AddProtocolFault(ProtocolFault fault);
  std::vector<ProtocolFault> ProtocolFaults() const;

 private:
  static constexpr size_t kKeep = 50000;
  static constexpr size_t kKeepFaults = 1000;
  mutable std::mutex mutex_;
  std::vector<RequestRecord> records_;
  std::vector<ProtocolFault> protocolFaults_;
  uint64_t next_ = 1;
  uint64_t nextFault_ = 1;
};

enum class FaultKind { Drop, Status500, Empty, Garbage, Stall, Cut, Refuse, Logout, Slow };
constexpr int kFaultKindCount = 9;
std::optional<FaultKind> ParseFaultKind(const std::string &name);
const char *FaultKindName(FaultKind kind);

struct Fault {
  FaultKind kind;
  std::string endpoint;  // empty: any endpoint
  std::string match;     // the request's path and query must contain it; empty: any request
  int count = 1;         // answers it applies to; -1: until cleared
  // Stall: how long the answer waits; Refuse: how long every request of
  // every endpoint is dropped; Slow: how long the whole answer takes to come.
  std::chrono::milliseconds stall{0};
  size_t cutAt = 0;  // Cut: the bytes of the body that go out (at most all but one)
};

// Faults drawn for matching requests, the same ones for the same seed and
// the same requests.
struct FaultSchedule {
  uint64_t seed = 1;
  double rate = 0;                   // the share of matching requests that get one
  std::vector<FaultKind> kinds;      // drawn from evenly
  std::vector<std::string> matches;  // path parts; a request matches any of them
  int limit = -1;                    // faults at most; -1: no limit
  std::chrono::milliseconds stall{3000}, refuse{2000};
};

class FaultPlan {
 public:
  void Add(Fault fault);
  void Clear();  // the faults asked for and the schedule
  void Schedule(FaultSchedule schedule);
  // The fault for this request, used up by one: a fault asked for, else one
  // the schedule draws.
  std::optional<Fault> Take(const std::string &endpoint, const std::string &target);
  std::vector<Fault> Pending() const;
  // While a Refuse fault's time runs, every request is dropped.
  bool Refusing() const;
  // Whether a connection that first brought a request at `firstRead` was
  // open when the last refusal began. A service whose ports refuse has lost
  // the connections it had: what comes on them never reaches it.
  bool OpenBeforeTheLastRefusal(std::chrono::steady_clock::time_point firstRead) const;
  // Faults injected so far, by kind.
  std::array<uint64_t, kFaultKindCount> Injected() const;
  // A connection closed under a request, and whether that was the first
  // request it brought. A client sends a request again only when the
  // connection it used was one it kept from an earlier answer, so the
  // drops at a first request are the requests that failed for good.
  void ConnectionDropped(bool atItsFirstRequest);
  struct Drops {
    uint64_t all = 0, atTheirFirstRequest = 0;
  };
  Drops ConnectionsDropped() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  std::optional<FaultSchedule> schedule_;
  std::mt19937_64 rng_;
  int drawn_ = 0;
  std::array<uint64_t, kFaultKindCount> injected_{};
  Drops drops_;
  std::chrono::steady_clock::time_point refuseUntil_{};
  std::optional<std::chrono::steady_clock::time_point> refuseFrom_;
};

}  // namespace sim
