#pragma once
// One sync cycle: the keys are read, webwxsync is asked, and from a whole
// answer the new keys are stored and its messages handed on. The whole cycle
// runs under the session's cycle lock, so two cycles (the sync check's and a
// send's follow-up) never ask with the same keys, and messages are handed on
// in the order the service gave them. A message whose id was handed on
// before in this run is not handed on again. A cycle is made for one login:
// once that login has ended (or another begun), it stores no keys and hands
// nothing on.
#include <functional>
#include <string>

#include "service/sync_answer.h"
#include "service/web_session.h"

using DeliverMessage = std::function<void(const SyncedMessage&)>;

enum class SyncOutcome {
    Done,    // keys stored, messages handed on
    Failed,  // no request, an answer that was not whole, or the login ended: keys unchanged, nothing handed on
    Busy,    // another cycle was running and the caller chose not to wait
};

// `deliver` runs under the lock, once per new message, in order; it must not
// wait for a thread that may be waiting for this lock. With `wait` false the
// cycle is left out (Busy) when another one is running. `timesSent`, when
// given, receives how many times its request went out (0 without one; see
// HttpPost).
SyncOutcome RunSyncCycle(CWebSession& session, const LoginIdentity& login, const std::string& headers,
                         const DeliverMessage& deliver, bool wait = true, int* timesSent = nullptr);
