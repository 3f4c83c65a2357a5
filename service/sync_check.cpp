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

}  // namespace

std::string SyncCheckPath(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp) {
    return "/cgi-bin/mmwebwx-bin/synccheck?sid=" + UrlValue(sid) + "&uin=" + UrlValue(uin) +
           "&deviceid=" + kDeviceId + "&synckey=1_" + UrlValue(keys.key1) + "%7C2_" +
           UrlValue(keys.key2) + "%7C3_" + UrlValue(keys.key3) + "&f=json&r=" + stamp + "&r=" + stamp;
}

std::string SyncCheckBody(const std::string& sid, const std::string& uin, const SyncKeys& keys,
                          const std::string& stamp) {
    return "{\"sid\":\"" + JsonText(sid) + "\",\"uin\":" + uin + ",\"deviceid\":\"" + kDeviceId +
           "\",\"synckey\":\"1_" + EscapeJsonString(keys.key1) + "|2_" + EscapeJsonString(keys.key2) + "|3_" +
           EscapeJsonString(keys.key3) + "\",\"f\":\"json\",\"r\":" + stamp + "}";
}

SyncCheckResult ClassifySyncCheck(const std::string& answer) {
    static const std::string kRetcode = "\"retcode\":\"";
    // Only a whole retcode value counts: an answer cut inside it is no answer.
    const std::size_t at = answer.find(kRetcode);
    const bool hasRetcode = at != std::string::npos && answer.find('"', at + kRetcode.size()) != std::string::npos;
    if (hasRetcode && CutValue(answer, kRetcode, '"') != "0") {
        return SyncCheckResult::SessionEnded;
    }
    if (answer.find("\"selector\":\"6\"") != std::string::npos) {
        return SyncCheckResult::News;
    }
    return hasRetcode ? SyncCheckResult::NoNews : SyncCheckResult::Failed;
}

SyncCheckResult SyncCheck(CWebSession& session, const LoginIdentity& login, int* timesSent) {
    const std::string stamp = SyncStamp(ReadClock());
    const SyncKeys keys = session.ReadSyncKeys();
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
    // Every message of a whole answer is handed on, also while the program
    // ends: the keys have moved past them.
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
    for (int done = 0; done < kFirstCycles;) {
        if (stop.Stopped() || !mayStart()) {
            return;
        }
        if (syncCycle(FirstSyncHeaders()) == SyncOutcome::Done) {
            retry.Reset();
            ++done;
        } else {
            sleep(retry.Next());
        }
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
                if (stop.Stopped() || !mayStart()) {
                    return;
                }
                if (syncCycle(SyncHeaders()) == SyncOutcome::Done) {
                    retry.Reset();
                } else {
                    sleep(retry.Next());
                }
                break;
        }
    }
}
