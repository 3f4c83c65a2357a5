#include "service/sync_check.h"

#include "platform/local_clock.h"
#include "service/endpoints.h"
#include "service/header_sets.h"
#include "service/http_exchange.h"
#include "service/messaging.h"
#include "pacing/request_pacing.h"
#include "service/request_stamps.h"
#include "service/request_values.h"
#include "pacing/retry_delay.h"
#include "service/value_scan.h"

namespace {

constexpr int kFirstCycles = 3;
// The messages wait at the service while it fails; once it answers again
// they come within the pause, the check and the sync: the pause still grows,
// but stays well below the 2 s a message may take then.
constexpr std::chrono::milliseconds kLongestPause{1500};

// "1_A|2_B|3_C|1000_D": every key of the object, in its order, joined by `bar`.
std::string JoinedKeys(const SyncKeys& keys, const std::string& bar) {
    std::string joined;
    for (const SyncKeys::Pair& pair : keys.list) {
        joined += (joined.empty() ? "" : bar) + pair.key + "_" + pair.val;
    }
    return joined;
}

}  // namespace

std::string SyncCheckPath(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/synccheck?sid=" + UrlValue(sid) + "&uin=" + UrlValue(uin) +
           "&deviceid=" + kDeviceId + "&synckey=" + JoinedKeys(keys, "%7C") + "&f=json&r=" + stamp + "&r=" + stamp;
}

std::string SyncCheckBody(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp) {
    return "{\"sid\":\"" + JsonText(sid) + "\",\"uin\":" + uin + ",\"deviceid\":\"" + kDeviceId +
           "\",\"synckey\":\"" + JoinedKeys(keys, "|") + "\",\"f\":\"json\",\"r\":" + stamp + "}";
}

SyncCheckResult ClassifySyncCheck(const std::string& answer) {
    static const std::string kRetcode = "\"retcode\":\"";
    // Only a whole retcode value counts: an answer cut inside it is no answer.
    const std::size_t at = answer.find(kRetcode);
    const bool hasRetcode = at != std::string::npos && answer.find('"', at + kRetcode.size()) != std::string::npos;
    if (hasRetcode && CutValue(answer, kRetcode, '"') != "0") {
        return SyncCheckResult::SessionEnded;
    }
    static const std::string kSelector = "\"selector\":\"";
    const std::size_t selector = answer.find(kSelector);
    // Any selector but 0 is news of some kind (messages, changed contacts,
    // the phone's doings): a sync brings it.
    if (selector != std::string::npos && answer.find('"', selector + kSelector.size()) != std::string::npos) {
        const std::string value = CutValue(answer, kSelector, '"');
        if (!value.empty() && value != "0") {
            return SyncCheckResult::News;
        }
    }
    return hasRetcode ? SyncCheckResult::NoNews : SyncCheckResult::Failed;
}

SyncCheckResult SyncCheck(CWebSession& session, const LoginIdentity& login, int* timesSent) {
    const std::string stamp = SyncStamp(ReadClock());
    const SyncKeys keys = session.ReadSyncCheckKeys();
    std::string answer;
    if (!HttpPost(session, CurrentEndpoints().pushHost, SyncCheckPath(login.sid, login.uin, keys, stamp),
                  SyncCheckHeaders(), SyncCheckBody(login.sid, login.uin, keys, stamp), answer, timesSent)) {
        return SyncCheckResult::Failed;
    }
    return ClassifySyncCheck(answer);
}

void RunSyncCheckLoop(CWebSession& session, const StopSignal& stop, const DeliverMessage& deliver,
                      const SessionEndedCallback& sessionEnded, SleepFunction sleep, NowFunction now) {
    if (!sleep) {
        sleep = [&stop](std::chrono::milliseconds pause) { stop.WaitFor(pause); };
    }
    if (!now) {
        now = [] { return std::chrono::steady_clock::now(); };
    }
    RetryDelay retry(kLongestPause);
    // Started once the login's profile is stored; the login ends only after
    // this loop has told of the session's end.
    const LoginIdentity login = session.CurrentLogin();
    StartBudget& budget = session.pollBudget;
    // Waits until the budget has room for the next request; false when the
    // loop is stopped meanwhile.
    const auto mayStart = [&] {
        const std::chrono::milliseconds wait = budget.WaitBeforeStart(now());
        if (wait.count() > 0) {
            sleep(wait);
        }
        return !stop.Stopped();
    };
    const auto syncCycle = [&](const std::string& headers) {
        const auto started = now();
        int timesSent = 0;
        const SyncOutcome outcome = RunSyncCycle(session, login, headers, deliver, true, &timesSent);
        budget.Sent(started, now(), timesSent);
        return outcome;
    };
    // Syncs until the service holds nothing more for now, each sync within
    // the budget. Over: the session has ended (and that was told), or the
    // loop was stopped.
    enum class Step { Synced, Failed, Over };
    const auto syncAll = [&](const std::string& headers) {
        for (;;) {
            switch (syncCycle(headers)) {
                case SyncOutcome::SessionEnded:
                    if (sessionEnded) {
                        sessionEnded();
                    }
                    return Step::Over;
                case SyncOutcome::MoreWaiting:
                    retry.Reset();
                    if (stop.Stopped() || !mayStart()) {
                        return Step::Over;
                    }
                    continue;
                case SyncOutcome::Done:
                    retry.Reset();
                    return Step::Synced;
                case SyncOutcome::Failed:
                case SyncOutcome::Busy:
                    sleep(retry.Next());
                    return Step::Failed;
            }
        }
    };
    for (int done = 0; done < kFirstCycles;) {
        if (stop.Stopped() || !mayStart()) {
            return;
        }
        const Step step = syncAll(FirstSyncHeaders());
        if (step == Step::Over) {
            return;
        }
        done += step == Step::Synced ? 1 : 0;
    }
    RequestPacing pacing;
    while (!stop.Stopped()) {
        const std::chrono::milliseconds pause = pacing.PauseBefore(now());
        if (pause.count() > 0) {
            sleep(pause);
        }
        if (stop.Stopped() || !mayStart()) {
            return;
        }
        const auto started = now();
        pacing.Started(started);
        int timesSent = 0;
        const SyncCheckResult result = SyncCheck(session, login, &timesSent);
        pacing.Ended(now());
        budget.Sent(started, now(), timesSent);
        switch (result) {
            case SyncCheckResult::Failed:
                sleep(retry.Next());
                break;
            case SyncCheckResult::SessionEnded:
                if (sessionEnded) {
                    sessionEnded();
                }
                return;
            case SyncCheckResult::NoNews:
                retry.Reset();
                break;
            case SyncCheckResult::News:
                // A check that comes at once after a sync that brought nothing
                // still waits for its pacing: news never makes a loop without pause.
                if (stop.Stopped() || !mayStart() || syncAll(SyncHeaders()) == Step::Over) {
                    return;
                }
                break;
        }
    }
}
