#pragma once
// The sync-check loop: three first sync cycles, then long polls of the push
// endpoint; on news a sync cycle, and more at once while the service says it
// holds more. Every cycle delivers its new messages in order.
#include <chrono>
#include <functional>
#include <string>

#include "platform/stop_signal.h"
#include "service/sync_cycle.h"
#include "service/web_session.h"

std::string SyncCheckPath(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp);
std::string SyncCheckBody(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp);

// Failed: no answer, or one that is no sync-check answer (an error page,
// garbage, an empty body).
enum class SyncCheckResult { NoNews, News, SessionEnded, Failed };

// What a sync-check answer says: a retcode other than "0" ends the session;
// otherwise any selector but "0" is news; without a retcode it failed.
SyncCheckResult ClassifySyncCheck(const std::string& answer);
// `timesSent`, when given, receives how many times the request went out (see HttpPost).
SyncCheckResult SyncCheck(CWebSession& session, const LoginIdentity& login, int* timesSent = nullptr);

using SessionEndedCallback = std::function<void()>;
// Pauses for the given time; may return early when the loop is being stopped.
using SleepFunction = std::function<void(std::chrono::milliseconds)>;
using NowFunction = std::function<std::chrono::steady_clock::time_point()>;

// Runs within the current login until `stop` is signalled or the session
// ends, which a check or a sync may tell, the first cycles' included (then
// `sessionEnded` is called once). A failed check or sync cycle is
// retried after a growing pause (1 s, then 1.5 s) with the keys the session
// has; two checks start at least 1 s apart unless the service held the first
// one for 1 s or more; and the loop's requests, each time one went out
// counted, keep within the session's poll budget over all its logins
// (CWebSession::pollBudget). An empty
// `sleep` waits on the stop signal, an empty `now` reads the steady clock.
void RunSyncCheckLoop(CWebSession& session, const StopSignal& stop, const DeliverMessage& deliver,
                      const SessionEndedCallback& sessionEnded, SleepFunction sleep = nullptr,
                      NowFunction now = nullptr);
