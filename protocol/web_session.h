#pragma once
// The session record: the program's one internet session followed by the
// login and profile strings. Everything is in the program's text (GB18030). The three
// sync keys are written by the sync-check thread and by the follow-up sync of
// a send, which can overlap, so one lock guards every read and write of them.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http_transport.h"
#include "protocol/recent_ids.h"

struct SyncKeys {
    std::string key1, key2, key3;
};

class CWebSession {
public:
    // Shared with the requests in flight, which may outlive a stopped worker.
    std::shared_ptr<HttpTransport> internetSession;

    explicit CWebSession(std::unique_ptr<HttpTransport> session);
    CWebSession(const CWebSession&) = delete;
    CWebSession& operator=(const CWebSession&) = delete;

    std::string uuid, sid, uin, userName, nickName, headImgUrl, remarkName, sex, signature, province,
        city;

    SyncKeys ReadSyncKeys() const;
    // number 1..3; any other number changes nothing.
    void StoreSyncKey(int number, const std::string& value);
    // The first values (at most three) replace keys 1, 2, 3 in one step; the
    // keys they do not reach keep their values.
    void StoreSyncKeys(const std::vector<std::string>& values);

    // Held for a whole sync cycle (protocol/sync_cycle.h); it also guards
    // the ids of the messages handed on so far.
    std::mutex syncCycleLock;
    RecentIds deliveredIds;

private:
    mutable std::mutex syncKeyLock_;
    SyncKeys syncKeys_;
};
