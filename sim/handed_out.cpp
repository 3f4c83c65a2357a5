#include "sim/handed_out.h"

namespace sim {

const char *ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Uuid: return "uuid";
    case ValueKind::Ticket: return "ticket";
    case ValueKind::Sid: return "sid";
    case ValueKind::Uin: return "uin";
    case ValueKind::DataTicket: return "webwx_data_ticket";
    case ValueKind::Skey: return "skey";
    case ValueKind::UserName: return "user name";
    case ValueKind::SyncKey: return "sync key";
    case ValueKind::PassTicket: return "pass ticket";
    case ValueKind::DirectorySeq: return "directory seq";
    case ValueKind::ChatRoomId: return "EncryChatRoomId";
  }
  return "value";
}

void HandedOut::Add(ValueKind kind, const std::string &value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Adding the same pair again changes nothing; equal text under two kinds makes two entries.
  values_.emplace(kind, value);
}

bool HandedOut::Knows(ValueKind kind, const std::string &value) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.count({kind, value}) != 0;
}

}  // namespace sim
