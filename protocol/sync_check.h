#pragma once
// The sync-check loop: three first syncs that only advance the keys, then
// long polls of the push endpoint; on news one sync, whose messages are
// delivered in order.
#include <chrono>
#include <functional>
#include <string>

#include "protocol/messaging.h"
#include "protocol/stop_signal.h"
#include "protocol/web_session.h"

std::string SyncCheckPath(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp);
std::string SyncCheckBody(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp);

// One webwxsync with FirstSyncHeaders: the keys advance, messages are not
// taken. False when the request could not be made.
bool FirstSyncCycle(CWebSession& session);

enum class SyncCheckResult { NoNews, News, SessionEnded, NetworkError };

// What a sync-check answer says: a retcode other than "0" ends the session;
// otherwise `"selector":"6"` is news.
SyncCheckResult ClassifySyncCheck(const std::string& answer);
SyncCheckResult SyncCheck(CWebSession& session);

using DeliverMessage = std::function<void(const SyncedMessage&)>;
using SessionEndedCallback = std::function<void()>;
// Pauses for the given time; may return early when the loop is being stopped.
using SleepFunction = std::function<void(std::chrono::milliseconds)>;
using NowFunction = std::function<std::chrono::steady_clock::time_point()>;

// Runs until `stop` is signalled or the session ends (then `sessionEnded` is
// called once). Requests that cannot be made are retried after a growing
// pause with the keys the session has; two checks without news start at
// least 1 s apart. An empty `sleep` waits on the stop signal, an empty `now`
// reads the steady clock.
void RunSyncCheckLoop(CWebSession& session, const StopSignal& stop, const DeliverMessage& deliver,
                      const SessionEndedCallback& sessionEnded, SleepFunction sleep = nullptr,
                      NowFunction now = nullptr);
