// Every value the service has handed out, by kind, so that a value coming
// back can be told apart: one it gave (perhaps expired by now) or one it
// never gave -- a client that changed it on the way.
#pragma once
#include <mutex>
#include <set>
#include <string>

namespace sim {

enum class ValueKind { Uuid, Ticket, Sid, Uin, DataTicket, Skey, UserName, SyncKey, PassTicket, DirectorySeq, ChatRoomId };
const char *ValueKindName(ValueKind kind);

class HandedOut {
 public:
  void Add(ValueKind kind, const std::string &value);
  bool Knows(ValueKind kind, const std::string &value) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::pair<ValueKind, std::string>> values_;
};

}  // namespace sim
