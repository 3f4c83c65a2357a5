#pragma once
// One sync cycle: the keys are read, webwxsync is asked, and what a whole
// answer brings is handed on; only then are its keys stored, so that the
// service hears of the new keys (and drops what it has handed over) only once
// the program has everything of the answer. The whole cycle runs under the
// session's cycle lock, so two cycles (the sync check's and a send's
// follow-up) never ask with the same keys, and messages are handed on in the
// order the service gave them. A message whose id was handed on before in this
// run is not handed on again. A cycle is made for one login: it asks nothing
// once that login has ended (or another begun), and stores no keys then.
#include <functional>
#include <string>

#include "service/sync_answer.h"
#include "service/web_session.h"

using DeliverMessage = std::function<void(const SyncedMessage&)>;

enum class SyncOutcome {
    Done,          // handed on, keys stored
    MoreWaiting,   // as Done, and the service holds more: the next sync may come at once
    Failed,        // no request, an answer that was not whole, or the login ended: keys unchanged
    SessionEnded,  // the service says the session has ended: keys unchanged, nothing handed on
    Busy,          // another cycle was running and the caller chose not to wait
};

// `deliver` runs under the lock, once per new message, in order; it must not
// wait for a thread that may be waiting for this lock, and when it returns
// the message is stored. With `wait` false the cycle is left out (Busy) when
// another one is running. `timesSent`, when given, receives how many times
// its request went out (0 without one; see HttpPost). The request is not
// broken off by the thread's stop signal: an answer on its way is taken and
// handed on, and the program's end waits for it within its bound.
SyncOutcome RunSyncCycle(CWebSession& session, const LoginIdentity& login, const std::string& headers,
                         const DeliverMessage& deliver, bool wait = true, int* timesSent = nullptr);
