#pragma once
// The session record: the program's one internet session followed by the
// login and profile strings. Everything is in the program's text (GB18030). The
// sync keys are written by the sync-check thread and by the follow-up sync of
// a send, which can overlap, so one lock guards every read and write of them.
//
// Who writes the strings: the login threads while no login is current (the
// uuid and the sid); once the profile has come, only the thread that stores
// it and ends the login (the window thread). A worker that makes requests
// for a login takes a LoginIdentity copied while the login is current and
// never reads the strings again: a send may outlive its login, and a new
// login rewrites them.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http_transport.h"
#include "service/recent_ids.h"
#include "pacing/start_budget.h"

// A key object of the service (SyncKey, SyncCheckKey): its pairs as they
// came, in their order and as many as it names, given back so.
struct SyncKeys {
    struct Pair {
        std::string key, val;  // digits
    };
    std::vector<Pair> list;

    // The value of `key`; empty when the object has none.
    std::string Val(const std::string& key) const;
};

// What the requests of one login name, and which login it is (0: none).
struct LoginIdentity {
    unsigned login = 0;
    std::string uin, sid, userName, nickName;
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

    // A login begins once its profile and first keys are stored; the
    // service's end of the session ends it, which also empties the uuid and
    // the sid for the next login to fill.
    // The login's first keys serve the sync and the sync check alike.
    void BeginLogin(const SyncKeys& keys);
    void EndLogin();
    // The current login, copied (login 0 and no strings while none is).
    // Called where the strings are written, or by a worker within the login.
    LoginIdentity CurrentLogin() const;
    bool LoginIsCurrent(unsigned login) const;

    // What the next sync names (the last answer's SyncKey) and what the next
    // sync check names (its SyncCheckKey).
    SyncKeys ReadSyncKeys() const;
    SyncKeys ReadSyncCheckKeys() const;
    // Both replace the held ones in one step. Nothing is stored, and false
    // given, when `login` is not the current login any more.
    bool StoreSyncKeys(unsigned login, const SyncKeys& syncKey, const SyncKeys& syncCheckKey);

    // Held for a whole sync cycle (service/sync_cycle.h); it also guards
    // the ids of the messages handed on so far.
    std::mutex syncCycleLock;
    RecentIds deliveredIds;
    // The service answers a sync at once, and a large answer keeps coming
    // however slow the link; a sync of which no byte has come for this long
    // went into a network that lost it, and the cycle goes on without it
    // rather than hold the lock until the transport gives up.
    std::chrono::milliseconds syncSilenceLimit{15000};

    // The sync-check loop's requests and the sends' follow-up syncs, each
    // time one went out counted, over every login of the run: the loop of a
    // new login starts within what the last one left, so a login between two
    // storms of checks and syncs makes no room for more. At most 8 within any
    // 5 s: checks a second apart, each with its sync, would make 10; the 2
    // left are for a request that WinInet sends again on kept-alive
    // connections the service has dropped, which is known only once the
    // request has ended. Only the loop waits on it; a send counts its
    // follow-up from its own thread.
    StartBudget pollBudget{{{8, std::chrono::seconds(5)}}};

private:
    mutable std::mutex syncKeyLock_;  // the keys and the login's number
    SyncKeys syncKey_, syncCheckKey_;
    unsigned login_ = 0;  // the last login begun
    bool loggedIn_ = false;
};
