// The sync-check loop against a scripted service, with a fake clock.
#include "service/sync_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <map>
#include <thread>

#include "fake_transport.h"
#include "service/header_sets.h"
#include "sync_answers.h"

namespace {

using std::chrono::milliseconds;

// The most of `times` (ms) that fall within any `window` ms.
std::size_t MostWithin(const std::vector<long long>& times, long long window) {
    std::size_t most = 0;
    for (long long from : times) {
        most = std::max<std::size_t>(most, std::count_if(times.begin(), times.end(), [&](long long t) {
                                              return t >= from && t < from + window;
                                          }));
    }
    return most;
}

const std::string kNews = "window.synccheck={\"retcode\":\"0\",\"selector\":\"6\"}";
const std::string kQuiet = "window.synccheck={\"retcode\":\"0\",\"selector\":\"0\"}";
const std::string kEnded = "window.synccheck={\"retcode\":\"1101\",\"selector\":\"0\"}";

// A loop run: the script answers in order; once it is used up the loop is stopped.
struct LoopRun {
    FakeSession s;
    StopSignal stop;
    std::chrono::steady_clock::time_point clock{};
    std::vector<long long> pauses;
    std::vector<long long> requestTimes;  // ms on the fake clock
    std::map<std::size_t, long long> holds;  // request index -> how long the service holds it
    std::vector<std::string> delivered;
    int ended = 0;

    LoopRun() {
        s.session.uin = "2183";
        s.session.sid = "sid1";
        s.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
        s.fake->otherwise = [this](const RecordedRequest&) {
            stop.Stop();
            return ScriptedAnswer{false, ""};
        };
    }

    void Run() {
        s.fake->observe = [this](const RecordedRequest&) {
            requestTimes.push_back(std::chrono::duration_cast<milliseconds>(clock.time_since_epoch()).count());
            const auto hold = holds.find(requestTimes.size() - 1);
            if (hold != holds.end()) {
                clock += milliseconds(hold->second);
            }
        };
        RunSyncCheckLoop(
            s.session, stop,
            [this](const SyncedMessage& m) { delivered.push_back(m.fromUserName + ":" + m.content); },
            [this] { ++ended; },
            [this](milliseconds pause) {
                pauses.push_back(pause.count());
                clock += pause;
            },
            [this] { return clock; });
    }

    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const RecordedRequest& r : s.fake->requests) {
            if (r.headers == FirstSyncHeaders()) {
                kinds.push_back("first");
            } else if (r.headers == SyncHeaders()) {
                kinds.push_back("sync");
            } else if (r.headers == SyncCheckHeaders()) {
                kinds.push_back("check");
            } else {
                kinds.push_back("?");
            }
        }
        return kinds;
    }
};

TEST(SyncCheckLoop, EveryCycleDeliversItsMessagesInOrderAndARepeatOnlyOnce) {
    LoopRun run;
    // Messages that came while the program logged in arrive with the first cycles.
    run.s.fake->Answer(SyncAnswer(SyncMessage("1", "@a", "early"), 11, 12, 13));
    run.s.fake->Answer(SyncAnswer("", 21, 22, 23));
    run.s.fake->Answer(SyncAnswer(SyncMessage("2", "@b", "also early"), 31, 32, 33));
    run.s.fake->Answer(kNews);
    // The service brings message 2 again, then three new ones.
    run.s.fake->Answer(SyncAnswer(SyncMessage("2", "@b", "also early") + "," + SyncMessage("3", "@a", "one") + "," +
                                      SyncMessage("4", "@b", "two") + "," + SyncMessage("5", "@a", "three"),
                                  41, 42, 43));
    run.s.fake->Answer(kQuiet);
    run.s.fake->Answer(kEnded);
    run.Run();

    EXPECT_EQ(run.delivered,
              (std::vector<std::string>{"@a:early", "@b:also early", "@a:one", "@b:two", "@a:three"}));
    EXPECT_EQ(run.ended, 1);
    EXPECT_EQ(run.Kinds(), (std::vector<std::string>{"first", "first", "first", "check", "sync", "check", "check"}));
    const auto& requests = run.s.fake->requests;
    EXPECT_EQ(requests[0].host, "localhost:18442");
    EXPECT_EQ(requests[3].host, "localhost:18443");
    EXPECT_NE(requests[3].path.find("synckey=1_31%7C2_32%7C3_33%7C1000_1033&"), std::string::npos);
    EXPECT_NE(requests[5].path.find("synckey=1_41%7C2_42%7C3_43%7C1000_1043&"), std::string::npos);
    // The loop ended at the session's end, not by the stop signal.
    EXPECT_FALSE(run.stop.Stopped());
}

// Whatever fails, in the first cycles or on news, the keys stay, nothing is
// delivered, and the pause grows: 1 s, then 1.5 s at most, and again 1 s
// after a success.
TEST(SyncCheckLoop, FailedChecksAndSyncsPauseLongerEachTimeWithTheSameKeys) {
    const std::pair<const char*, ScriptedAnswer> failures[] = {
        {"no answer", {false, ""}},
        {"error page", {true, "<html><body>500 Internal Server Error</body></html>"}},
        {"empty answer", {true, ""}},
        {"Ret of another error", {true, SyncAnswer(SyncMessage("9", "@a", "x"), 91, 92, 93, -1)}},
        {"keys incomplete", {true, SyncAnswer(SyncMessage("9", "@a", "x"), 91, 92, 93).substr(0, 300)}},
    };
    for (const auto& failure : failures) {
        LoopRun run;
        run.s.fake->script.push_back(failure.second);  // first cycle
        for (int i = 0; i < 3; ++i) {
            run.s.fake->Answer(SyncAnswer("", 7, 8, 9));
        }
        run.s.fake->Answer(kNews);
        run.s.fake->script.push_back(failure.second);  // the sync on news
        run.s.fake->Answer(kNews);
        run.s.fake->script.push_back(failure.second);
        run.s.fake->Answer(kNews);
        run.s.fake->Answer(SyncAnswer(SyncMessage("1", "@a", "kept"), 10, 11, 12));
        run.s.fake->Answer(kEnded);
        run.Run();

        EXPECT_EQ(run.Kinds(), (std::vector<std::string>{"first", "first", "first", "first", "check", "sync",
                                                         "check", "sync", "check", "sync", "check"}))
            << failure.first;
        // Then, as this service answers in no time, the last news check and its
        // sync each wait until the loop's last 5 s hold fewer than 8 requests.
        EXPECT_EQ(run.pauses, (std::vector<long long>{1000, 1000, 1500, 1500, 1000})) << failure.first;
        const auto& r = run.s.fake->requests;
        for (std::size_t i : {4u, 6u, 8u}) {
            EXPECT_NE(r[i].path.find("synckey=1_7%7C2_8%7C3_9%7C1000_1009&"), std::string::npos) << failure.first << i;
        }
        EXPECT_EQ(r[5].body, r[9].body) << failure.first;
        EXPECT_EQ(run.delivered, std::vector<std::string>{"@a:kept"}) << failure.first;
        EXPECT_EQ(run.ended, 1) << failure.first;
    }

    // Checks that fail or bring no sync-check answer pause the same way.
    LoopRun checks;
    for (int i = 0; i < 3; ++i) {
        checks.s.fake->Answer(SyncAnswer("", 7, 8, 9));
    }
    checks.s.fake->Fail();
    checks.s.fake->Answer("");
    checks.s.fake->Answer("<html>502</html>");
    checks.s.fake->Fail();
    checks.s.fake->Answer(kQuiet);
    checks.s.fake->Fail();
    checks.s.fake->Answer(kEnded);
    checks.Run();
    EXPECT_EQ(checks.pauses, (std::vector<long long>{1000, 1500, 1500, 1500, 1000, 1000}));
}

// The service ends the session while the first syncs run, or answers a sync
// on news so: the session's end is told once and the loop ends, as when a
// check says so; nothing of such an answer is taken.
TEST(SyncCheckLoop, ASessionEndedInAnySyncIsToldAndEndsTheLoop) {
    const std::string ended = SyncAnswer(SyncMessage("9", "@a", "x"), 91, 92, 93, 1101);
    for (std::size_t firstSyncsBefore : {0u, 2u, 3u}) {
        LoopRun run;
        for (std::size_t i = 0; i < firstSyncsBefore; ++i) {
            run.s.fake->Answer(SyncAnswer("", 7, 8, 9));
        }
        if (firstSyncsBefore == 3) {
            run.s.fake->Answer(kNews);
        }
        run.s.fake->Answer(ended);
        run.Run();
        EXPECT_EQ(run.ended, 1) << firstSyncsBefore;
        EXPECT_EQ(run.s.fake->requests.size(), firstSyncsBefore + (firstSyncsBefore == 3 ? 2u : 1u)) << firstSyncsBefore;
        EXPECT_TRUE(run.delivered.empty()) << firstSyncsBefore;
        EXPECT_FALSE(run.stop.Stopped()) << "ended by the session's end, not by the script";
        EXPECT_EQ(run.s.session.ReadSyncKeys().Val("1"), firstSyncsBefore == 0 ? "1" : "7") << firstSyncsBefore;
    }
}

// Whatever the check says is news (here: changed contacts) syncs; a sync
// that brings nothing and a check that says news again at once never make
// requests without pause.
TEST(SyncCheckLoop, NewsThatBringsNothingStillWaitsBetweenChecks) {
    LoopRun run;
    for (int i = 0; i < 3; ++i) {
        run.s.fake->Answer(SyncAnswer("", 1, 2, 3));
    }
    const std::string contactsChanged = "window.synccheck={\"retcode\":\"0\",\"selector\":\"4\"}";
    for (int i = 0; i < 20; ++i) {
        run.s.fake->Answer(contactsChanged);
        run.s.fake->Answer(SyncAnswer("", 1, 2, 3));
    }
    run.Run();
    std::vector<long long> checkTimes;
    const std::vector<std::string> kinds = run.Kinds();
    for (std::size_t i = 0; i + 1 < kinds.size(); ++i) {  // the last request found the script used up
        if (kinds[i] == "check") {
            checkTimes.push_back(run.requestTimes[i]);
            EXPECT_EQ(kinds[i + 1], "sync") << i;
        }
    }
    ASSERT_EQ(checkTimes.size(), 20u);
    for (std::size_t i = 1; i < checkTimes.size(); ++i) {
        EXPECT_GE(checkTimes[i] - checkTimes[i - 1], 1000) << i;
    }
    EXPECT_LE(MostWithin(run.requestTimes, 5000), 8u);
}

// "ContinueFlag" not 0: the service holds more than one answer brought, so
// the next sync follows at once, without a check between; the checks then
// name the last answer's SyncCheckKey, every key of it.
TEST(SyncCheckLoop, MoreWaitingSyncsAgainAtOnceAndChecksNameTheCheckKeys) {
    const auto withMore = [](std::string answer, const std::string& checkKey, int more) {
        const std::string tail = ",\n\"SKey\"";
        return answer.replace(answer.find(tail), 0,
                              ",\n\"SyncCheckKey\": {\"Count\": 4, \"List\": [" + checkKey + "]},\n\"ContinueFlag\": " +
                                  std::to_string(more));
    };
    LoopRun run;
    for (int i = 0; i < 3; ++i) {
        run.s.fake->Answer(SyncAnswer("", 1, 2, 3));
    }
    run.s.fake->Answer(kNews);
    run.s.fake->Answer(withMore(SyncAnswer(SyncMessage("1", "@a", "one"), 11, 12, 13),
                                "{\"Key\":1,\"Val\":11},{\"Key\":2,\"Val\":12},{\"Key\":3,\"Val\":14},{\"Key\":201,\"Val\":5}",
                                1));
    run.s.fake->Answer(withMore(SyncAnswer(SyncMessage("2", "@a", "two"), 21, 22, 23),
                                "{\"Key\":1,\"Val\":21},{\"Key\":2,\"Val\":22},{\"Key\":3,\"Val\":24},{\"Key\":201,\"Val\":6}",
                                0));
    run.s.fake->Answer(kQuiet);
    run.s.fake->Answer(kEnded);
    run.Run();
    EXPECT_EQ(run.Kinds(), (std::vector<std::string>{"first", "first", "first", "check", "sync", "sync", "check",
                                                     "check"}));
    EXPECT_EQ(run.delivered, (std::vector<std::string>{"@a:one", "@a:two"}));
    const auto& r = run.s.fake->requests;
    EXPECT_NE(r[5].body.find("\"Count\":4,\"List\":[{\"Key\":1,\"Val\":11},"), std::string::npos) << r[5].body;
    EXPECT_NE(r[6].path.find("synckey=1_21%7C2_22%7C3_24%7C201_6&"), std::string::npos) << r[6].path;
    EXPECT_NE(r[6].body.find("\"synckey\":\"1_21|2_22|3_24|201_6\""), std::string::npos) << r[6].body;
    EXPECT_EQ(run.requestTimes[5], run.requestTimes[4]) << "the next sync came at once";
}

// The keys move only once every message of their answer has been handed on
// (and so stored): a program that ends meanwhile never leaves the service
// believing it has what it never stored.
TEST(SyncCycle, KeysMoveOnlyAfterEveryMessageIsHandedOn) {
    FakeSession s;
    s.session.sid = "sid1";
    s.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
    s.fake->Answer(SyncAnswer(SyncMessage("1", "@a", "one") + "," + SyncMessage("2", "@a", "two"), 7, 8, 9));
    std::vector<std::string> keysWhileHandedOn;
    const auto deliver = [&](const SyncedMessage&) {
        keysWhileHandedOn.push_back(s.session.ReadSyncKeys().Val("1") + s.session.ReadSyncCheckKeys().Val("1"));
    };
    EXPECT_EQ(RunSyncCycle(s.session, s.session.CurrentLogin(), SyncHeaders(), deliver), SyncOutcome::Done);
    EXPECT_EQ(keysWhileHandedOn, (std::vector<std::string>{"11", "11"}));
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "7");
}

TEST(SyncCheckLoop, ChecksStartAtLeastOneSecondApartUnlessTheServiceHeldThem) {
    LoopRun run;
    for (int i = 0; i < 3; ++i) {
        run.s.fake->Answer(SyncAnswer("", 1, 2, 3));
    }
    // Answered at once: quiet, news with an empty sync, quiet; then held.
    run.s.fake->Answer(kQuiet);
    run.s.fake->Answer(kNews);
    run.s.fake->Answer(SyncAnswer("", 4, 5, 6));
    run.s.fake->Answer(kQuiet);
    run.s.fake->Answer(kQuiet);  // held 25 s
    run.s.fake->Answer(kNews);   // held 1 s
    run.s.fake->Answer(SyncAnswer("", 7, 8, 9));
    run.s.fake->Answer(kQuiet);  // held 0.4 s
    run.holds = {{7, 25000}, {8, 1000}, {10, 400}};
    run.Run();  // the next check finds the script used up and stops the loop
    std::vector<long long> checkTimes;
    const std::vector<std::string> kinds = run.Kinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == "check") {
            checkTimes.push_back(run.requestTimes[i]);
        }
    }
    EXPECT_EQ(checkTimes, (std::vector<long long>{0, 1000, 2000, 3000, 28000, 29000, 30000}));
    EXPECT_EQ(run.ended, 0);
}

// What the service sees of the loop: at most 10 requests within any 5 s,
// the first cycles of the login included, while news comes all the time,
// and also when WinInet sent the first sync of the login on every kept-alive
// connection the login left (7 times; that uses them up, so the failures
// after it go out once).
TEST(SyncCheckLoop, TheServiceSeesAtMostTwoRequestsASecondResendsIncluded) {
    for (int resends : {1, 7}) {
        LoopRun run;
        std::vector<int> timesSent;
        const auto add = [&](ScriptedAnswer answer, int times) {
            answer.timesSent = times;
            run.s.fake->script.push_back(answer);
            timesSent.push_back(times);
        };
        if (resends > 1) {
            add({false, ""}, resends);
        }
        for (int i = 0; i < 3; ++i) {
            add({true, SyncAnswer("", 1, 2, 3)}, 1);
        }
        for (int i = 0; i < 20; ++i) {
            add({true, kNews}, 1);
            if (resends == 1) {
                add({true, SyncAnswer("", 4 + i, 5, 6)}, 1);
            } else {
                add({false, ""}, 1);
            }
        }
        run.Run();
        ASSERT_EQ(run.requestTimes.size(), timesSent.size() + 1) << "the last request stops the loop";
        std::vector<long long> sends;
        for (std::size_t i = 0; i < timesSent.size(); ++i) {
            sends.insert(sends.end(), timesSent[i], run.requestTimes[i]);
        }
        EXPECT_LE(MostWithin(sends, 5000), 10u) << resends;
    }
}

// A login that follows a session's end starts its loop within what the last
// login's loop left: the first cycles come back to back, and with the checks
// and syncs just before the end they would make more than 10 within 5 s.
TEST(SyncCheckLoop, ANewLoginsLoopKeepsWithinTheBudgetTheLastOneLeft) {
    LoopRun run;
    const auto login = [&] {
        for (int i = 0; i < 3; ++i) {
            run.s.fake->Answer(SyncAnswer("", 1, 2, 3));
        }
        for (int i = 0; i < 3; ++i) {
            run.s.fake->Answer(kNews);
            run.s.fake->Answer(SyncAnswer("", 4 + i, 5, 6));
        }
    };
    login();
    run.s.fake->Answer(kEnded);
    run.Run();
    ASSERT_EQ(run.ended, 1);
    const long long ended = run.requestTimes.back();

    run.s.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
    login();
    run.Run();  // ends when the script is used up
    ASSERT_EQ(run.Kinds().size(), 20u);
    EXPECT_LE(MostWithin(run.requestTimes, 5000), 8u);
    // The new login's first sync waited for room, and not longer than that.
    const long long first = run.requestTimes[13];
    EXPECT_GT(first, ended);
    EXPECT_LE(first, ended + 5000);
}

TEST(SyncCheckLoop, SessionEndIsRetcodeOtherThanZeroAndNewsAnySelectorButZero) {
    const std::pair<std::string, SyncCheckResult> cases[] = {
        {kNews, SyncCheckResult::News},
        {kQuiet, SyncCheckResult::NoNews},
        // Every selector but 0 is news: messages, changed contacts, the phone's doings.
        {"window.synccheck={\"retcode\":\"0\",\"selector\":\"2\"}", SyncCheckResult::News},
        {"window.synccheck={\"retcode\":\"0\",\"selector\":\"4\"}", SyncCheckResult::News},
        {"window.synccheck={\"retcode\":\"0\",\"selector\":\"7\"}", SyncCheckResult::News},
        {"window.synccheck={\"retcode\":\"0\",\"selector\":\"\"}", SyncCheckResult::NoNews},
        {"window.synccheck={\"retcode\":\"0\",\"selector\":\"4", SyncCheckResult::NoNews},
        {"", SyncCheckResult::Failed},
        {"<html><body>500 Internal Server Error</body></html>", SyncCheckResult::Failed},
        {kEnded, SyncCheckResult::SessionEnded},
        {"window.synccheck={\"retcode\":\"1100\",\"selector\":\"6\"}", SyncCheckResult::SessionEnded},
        {"window.synccheck={\"retcode\":\"\"}", SyncCheckResult::SessionEnded},
        // Cut inside the retcode: nothing is known, the session goes on.
        {"window.synccheck={\"retcode\":\"", SyncCheckResult::Failed},
        {"window.synccheck={\"retcode\":\"110", SyncCheckResult::Failed},
        {"\"selector\":\"6\"", SyncCheckResult::News},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifySyncCheck(c.first), c.second) << c.first;
    }
}

TEST(SyncCheckLoop, StopEndsTheLoopAndItsPauseButNoAnswerIsHalfDelivered) {
    LoopRun stoppedBefore;
    stoppedBefore.stop.Stop();
    stoppedBefore.Run();
    EXPECT_TRUE(stoppedBefore.s.fake->requests.empty());

    // A stop while messages are handed over: the keys have moved past them,
    // so the rest of that answer still goes out; then the loop ends.
    LoopRun stopping;
    for (int i = 0; i < 3; ++i) {
        stopping.s.fake->Answer(SyncAnswer("", 1, 2, 3));
    }
    stopping.s.fake->Answer(kNews);
    stopping.s.fake->Answer(SyncAnswer(SyncMessage("1", "@a", "1") + "," + SyncMessage("2", "@a", "2"), 4, 5, 6));
    RunSyncCheckLoop(
        stopping.s.session, stopping.stop,
        [&](const SyncedMessage& m) {
            stopping.delivered.push_back(m.content);
            stopping.stop.Stop();
        },
        nullptr, [](milliseconds) {}, [&] { return stopping.clock; });
    EXPECT_EQ(stopping.delivered, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(stopping.s.fake->requests.size(), 5u);

    // With the real pause (waiting on the signal) a stop ends the loop at once.
    FakeSession s;
    s.fake->otherwise = [](const RecordedRequest&) { return ScriptedAnswer{true, kQuiet}; };
    StopSignal stop;
    std::thread loop([&] { RunSyncCheckLoop(s.session, stop, nullptr, nullptr); });
    std::this_thread::sleep_for(milliseconds(50));  // the loop is now in a pause
    stop.Stop();
    loop.join();
    EXPECT_TRUE(stop.Stopped());
}

// A service that answers by key: the same keys bring the same messages until
// the keys move. Two threads cycling at once must never ask with the same
// keys, and every message is handed on exactly once.
class ByKeyService : public FakeTransport {
public:
    std::atomic<int> inFlight{0}, mostInFlight{0};
    std::mutex lock;
    long generation = 0;

    bool Post(const std::string&, const std::string&, const std::string&, const std::string& body,
              std::string& answer) override {
        const int now = ++inFlight;
        for (int seen = mostInFlight; now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(milliseconds(2));
        {
            std::lock_guard<std::mutex> guard(lock);
            const std::string asked = "\"Val\":" + std::to_string(generation) + "}";
            const bool current = body.find(asked) != std::string::npos;
            const std::string message = SyncMessage(std::to_string(generation), "@a", std::to_string(generation));
            if (current) {
                ++generation;
            }
            // Stale keys get the current keys and, as a service answering by
            // key would, the message once more.
            answer = SyncAnswer(message, generation, generation, generation);
        }
        --inFlight;
        return true;
    }
};

TEST(SyncCycle, CyclesNeverOverlapAndEveryMessageIsHandedOnOnce) {
    auto service = std::make_unique<ByKeyService>();
    ByKeyService* fake = service.get();
    CWebSession session(std::move(service));
    session.BeginLogin(NumberedKeys({"0", "0", "0"}));
    std::vector<std::string> handedOn;
    auto cycles = [&] {
        for (int i = 0; i < 25; ++i) {
            RunSyncCycle(session, session.CurrentLogin(), SyncHeaders(), [&](const SyncedMessage& m) { handedOn.push_back(m.content); });
        }
    };
    std::thread other(cycles);
    cycles();
    other.join();
    EXPECT_EQ(fake->mostInFlight, 1);
    EXPECT_EQ(fake->generation, 50);
    ASSERT_EQ(handedOn.size(), 50u);
    for (std::size_t i = 0; i < handedOn.size(); ++i) {
        EXPECT_EQ(handedOn[i], std::to_string(i));
    }
}

// A sync whose answer the network lost (nothing more comes, the connection
// stays open) fails once nothing has come for the silence limit: the keys
// stay, nothing is handed on, and the next cycle runs at once instead of
// waiting behind it. The answer, should it come after all, is dropped with
// its request. An answer that keeps coming on a slow link, taking far longer
// than the limit in all, is waited for and taken.
TEST(SyncCycle, ASyncFailsOnlyWhenItsAnswerFallsSilent) {
    FakeSession s;
    s.session.syncSilenceLimit = milliseconds(200);
    s.session.sid = "sid1";
    s.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
    // Shared with the request left behind, which may end after the test.
    struct Gate {
        std::mutex lock;
        std::condition_variable released;
        bool answerMayCome = false;
        int posts = 0;
    };
    const auto gate = std::make_shared<Gate>();
    s.fake->otherwise = [gate](const RecordedRequest&) -> ScriptedAnswer {
        std::unique_lock<std::mutex> guard(gate->lock);
        const int post = gate->posts++;
        if (post == 0) {
            gate->released.wait_for(guard, std::chrono::seconds(10), [&] { return gate->answerMayCome; });
            return {true, SyncAnswer(SyncMessage("1", "@a", "late"), 7, 8, 9)};
        }
        if (post == 2) {
            // A large answer on a slow link: a piece every 50 ms, 1 s in all.
            guard.unlock();
            for (int piece = 0; piece < 20; ++piece) {
                std::this_thread::sleep_for(milliseconds(50));
                FakeTransport::BytesCame();
            }
            return {true, SyncAnswer(SyncMessage("3", "@a", "slow"), 13, 14, 15)};
        }
        return {true, SyncAnswer(SyncMessage("2", "@a", "next"), 10, 11, 12)};
    };
    std::vector<std::string> handedOn;
    const auto deliver = [&](const SyncedMessage& m) { handedOn.push_back(m.content); };
    const auto started = std::chrono::steady_clock::now();
    const LoginIdentity login = s.session.CurrentLogin();
    EXPECT_EQ(RunSyncCycle(s.session, login, SyncHeaders(), deliver), SyncOutcome::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "1");
    EXPECT_TRUE(handedOn.empty());
    {
        std::lock_guard<std::mutex> guard(gate->lock);
        gate->answerMayCome = true;
    }
    gate->released.notify_all();
    EXPECT_EQ(RunSyncCycle(s.session, login, SyncHeaders(), deliver, false), SyncOutcome::Done);
    EXPECT_EQ(handedOn, std::vector<std::string>{"next"});
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "10");

    EXPECT_EQ(RunSyncCycle(s.session, login, SyncHeaders(), deliver), SyncOutcome::Done);
    EXPECT_EQ(handedOn, (std::vector<std::string>{"next", "slow"}));
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "13");
}

// The program's end raises the sync check's stop while a sync is on its way:
// its answer is still taken and handed on (the end waits for it within its
// bound); only then does the loop end.
TEST(SyncCycle, AStopLetsASyncOnItsWayFinish) {
    FakeSession s;
    s.session.sid = "sid1";
    s.session.BeginLogin(NumberedKeys({"1", "2", "3"}));
    StopSignal stop;
    s.fake->otherwise = [&stop](const RecordedRequest&) -> ScriptedAnswer {
        stop.Stop();
        std::this_thread::sleep_for(milliseconds(100));
        return {true, SyncAnswer(SyncMessage("1", "@a", "in flight"), 7, 8, 9)};
    };
    std::vector<std::string> handedOn;
    std::thread worker([&] {
        const StopBinding bound(stop);
        RunSyncCycle(s.session, s.session.CurrentLogin(), SyncHeaders(),
                     [&](const SyncedMessage& m) { handedOn.push_back(m.content); });
    });
    worker.join();
    EXPECT_EQ(handedOn, std::vector<std::string>{"in flight"});
    EXPECT_EQ(s.session.ReadSyncKeys().Val("1"), "7");
}

TEST(RecentIds, KeepsTheNewestThousand) {
    RecentIds ids;
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(ids.Add(std::to_string(i)));
    }
    EXPECT_FALSE(ids.Add("1499"));
    EXPECT_FALSE(ids.Add("500"));
    EXPECT_TRUE(ids.Add("499"));  // forgotten, so new again
}

}  // namespace
