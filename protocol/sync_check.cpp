#include "protocol/sync_check.h"

#include <vector>

#include "platform/local_clock.h"
#include "protocol/endpoints.h"
#include "protocol/header_sets.h"
#include "protocol/http_exchange.h"
#include "protocol/request_stamps.h"
#include "protocol/request_values.h"
#include "protocol/retry_delay.h"
#include "protocol/value_scan.h"

namespace {

constexpr int kFirstCycles = 3;
constexpr std::chrono::milliseconds kQuietCheckSpacing{1000};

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

bool FirstSyncCycle(CWebSession& session) {
    std::string answer;
    return PostSync(session, FirstSyncHeaders(), answer);
}

SyncCheckResult ClassifySyncCheck(const std::string& answer) {
    static const std::string kRetcode = "\"retcode\":\"";
    if (answer.find(kRetcode) != std::string::npos && CutValue(answer, kRetcode, '"') != "0") {
        return SyncCheckResult::SessionEnded;
    }
    return answer.find("\"selector\":\"6\"") != std::string::npos ? SyncCheckResult::News
                                                                   : SyncCheckResult::NoNews;
}

SyncCheckResult SyncCheck(CWebSession& session) {
    const std::string stamp = SyncStamp(ReadClock());
    const SyncKeys keys = session.ReadSyncKeys();
    std::string answer;
    if (!HttpPost(session, CurrentEndpoints().pushHost, SyncCheckPath(session.sid, session.uin, keys, stamp),
                  SyncCheckHeaders(), SyncCheckBody(session.sid, session.uin, keys, stamp), answer)) {
        return SyncCheckResult::NetworkError;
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
    RetryDelay retry;
    for (int done = 0; done < kFirstCycles;) {
        if (stop.Stopped()) {
            return;
        }
        if (FirstSyncCycle(session)) {
            retry.Reset();
            ++done;
        } else {
            sleep(retry.Next());
        }
    }
    bool lastCheckQuiet = false;
    std::chrono::steady_clock::time_point lastCheckStart;
    while (!stop.Stopped()) {
        if (lastCheckQuiet) {
            const auto earliest = lastCheckStart + kQuietCheckSpacing;
            const auto current = now();
            if (current < earliest) {
                sleep(std::chrono::duration_cast<std::chrono::milliseconds>(earliest - current));
                if (stop.Stopped()) {
                    return;
                }
            }
        }
        lastCheckStart = now();
        lastCheckQuiet = false;
        switch (SyncCheck(session)) {
            case SyncCheckResult::NetworkError:
                sleep(retry.Next());
                break;
            case SyncCheckResult::SessionEnded:
                if (sessionEnded) {
                    sessionEnded();
                }
                return;
            case SyncCheckResult::NoNews:
                retry.Reset();
                lastCheckQuiet = true;
                break;
            case SyncCheckResult::News: {
                if (stop.Stopped()) {
                    return;
                }
                std::vector<SyncedMessage> messages;
                if (!SyncMessages(session, messages)) {
                    sleep(retry.Next());
                    break;
                }
                retry.Reset();
                // The keys have moved past these messages: every one is delivered,
                // unless the program is ending.
                for (const SyncedMessage& message : messages) {
                    if (stop.Stopped()) {
                        return;
                    }
                    if (deliver) {
                        deliver(message);
                    }
                }
                break;
            }
        }
    }
}
