#include "service/sync_cycle.h"

#include <mutex>

#include "platform/local_clock.h"
#include "service/endpoints.h"
#include "service/http_exchange.h"
#include "service/messaging.h"
#include "service/request_stamps.h"

namespace {

// The one place where what a whole answer brings is handed on, before its
// keys move: its new messages, in order. Whatever else the program comes to
// take from a sync answer (changed contacts, say) is read with the answer by
// ReadSyncAnswer and handed on here as well.
void HandOn(CWebSession& session, const SyncedAnswer& read, const DeliverMessage& deliver) {
    for (const SyncedMessage& message : read.messages) {
        if (!message.msgId.empty() && !session.deliveredIds.Add(message.msgId)) {
            continue;  // the service brought it again
        }
        if (deliver) {
            deliver(message);
        }
    }
}

}  // namespace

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
    if (!HttpPostUntilSilent(session, CurrentEndpoints().webHost, SyncPath(login.sid, stamp), headers, body, answer,
                             session.syncSilenceLimit, timesSent)) {
        return SyncOutcome::Failed;
    }
    SyncedAnswer read;
    switch (ReadSyncAnswer(answer, read)) {
        case SyncAnswerKind::SessionEnded:
            return SyncOutcome::SessionEnded;
        case SyncAnswerKind::NotWhole:
            return SyncOutcome::Failed;
        case SyncAnswerKind::Whole:
            break;
    }
    // Handed over is handed on, even when the login has ended meanwhile.
    HandOn(session, read, deliver);
    if (!session.StoreSyncKeys(login.login, read.syncKey, read.syncCheckKey)) {
        return SyncOutcome::Failed;  // the session ended meanwhile
    }
    return read.moreWaiting ? SyncOutcome::MoreWaiting : SyncOutcome::Done;
}
