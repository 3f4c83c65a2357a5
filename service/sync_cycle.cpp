#include "service/sync_cycle.h"

#include <mutex>
#include <vector>

#include "platform/local_clock.h"
#include "service/endpoints.h"
#include "service/http_exchange.h"
#include "service/messaging.h"
#include "service/request_stamps.h"

SyncOutcome RunSyncCycle(CWebSession& session, const LoginIdentity& login, const std::string& headers,
                         const DeliverMessage& deliver, bool wait, int* timesSent) {
    if (timesSent != nullptr) {
        *timesSent = 0;
    }
    std::unique_lock<std::mutex> cycle(session.syncCycleLock, std::defer_lock);
    if (wait) {
        cycle.lock();
    } else if (!cycle.try_lock()) {
        return SyncOutcome::Busy;
    }
    const std::string stamp = SyncStamp(ReadClock());
    if (!session.LoginIsCurrent(login.login)) {
        return SyncOutcome::Failed;  // its session has ended: nothing to ask for
    }
    const std::string body = SyncBody(login.uin, login.sid, session.ReadSyncKeys());
    std::string answer;
    if (!HttpPostWithin(session, CurrentEndpoints().webHost, SyncPath(login.sid, stamp), headers, body, answer,
                        session.syncAnswerTime, timesSent)) {
        return SyncOutcome::Failed;
    }
    SyncKeys keys;
    std::vector<SyncedMessage> messages;
    if (!ReadSyncAnswer(answer, keys, messages)) {
        return SyncOutcome::Failed;
    }
    if (!session.StoreSyncKeys(login.login, {keys.key1, keys.key2, keys.key3})) {
        return SyncOutcome::Failed;  // the session ended meanwhile
    }
    for (const SyncedMessage& message : messages) {
        if (!message.msgId.empty() && !session.deliveredIds.Add(message.msgId)) {
            continue;  // the service brought it again
        }
        if (deliver) {
            deliver(message);
        }
    }
    return SyncOutcome::Done;
}
