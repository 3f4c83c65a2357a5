// The sync-check loop against a scripted service, with a fake clock.
#include "protocol/sync_check.h"

#include <gtest/gtest.h>

#include <thread>

#include "fake_transport.h"
#include "protocol/header_sets.h"

namespace {

using std::chrono::milliseconds;

std::string Keys(int a, int b, int c) {
    return "\"Val\": " + std::to_string(a) + "\n\"Val\": " + std::to_string(b) + "\n\"Val\": " + std::to_string(c) +
           "\n";
}

std::string Msg(const std::string& from, const std::string& text) {
    return "{\n\"FromUserName\": \"" + from + "\",\n\"MsgType\": 1,\n\"Content\": \"" + text + "\",\n}";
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
    std::vector<std::string> delivered;
    int ended = 0;

    LoopRun() {
        s.session.uin = "2183";
        s.session.sid = "sid1";
        s.session.StoreSyncKeys({"1", "2", "3"});
        s.fake->otherwise = [this](const RecordedRequest&) {
            stop.Stop();
            return ScriptedAnswer{false, ""};
        };
    }

    void Run() {
        s.fake->observe = [this](const RecordedRequest&) {
            requestTimes.push_back(std::chrono::duration_cast<milliseconds>(clock.time_since_epoch()).count());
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

TEST(SyncCheckLoop, FirstCyclesDeliverNothingThenEveryMessageInOrder) {
    LoopRun run;
    run.s.fake->Answer(Msg("@a", "lost on purpose") + Keys(11, 12, 13));
    run.s.fake->Answer(Keys(21, 22, 23));
    run.s.fake->Answer(Msg("@b", "also not shown") + Keys(31, 32, 33));
    run.s.fake->Answer(kNews);
    run.s.fake->Answer("[" + Msg("@a", "one") + "," + Msg("@b", "two") + "," + Msg("@a", "three") + "]" +
                       Keys(41, 42, 43));
    run.s.fake->Answer(kQuiet);
    run.s.fake->Answer(kEnded);
    run.Run();

    EXPECT_EQ(run.delivered, (std::vector<std::string>{"@a:one", "@b:two", "@a:three"}));
    EXPECT_EQ(run.ended, 1);
    EXPECT_EQ(run.Kinds(), (std::vector<std::string>{"first", "first", "first", "check", "sync", "check", "check"}));
    const auto& requests = run.s.fake->requests;
    EXPECT_EQ(requests[0].host, "localhost:18442");
    EXPECT_EQ(requests[3].host, "localhost:18443");
    EXPECT_NE(requests[3].path.find("synckey=1_31%7C2_32%7C3_33&"), std::string::npos);
    EXPECT_NE(requests[5].path.find("synckey=1_41%7C2_42%7C3_43&"), std::string::npos);
    // The loop ended at the session's end, not by the stop signal.
    EXPECT_FALSE(run.stop.Stopped());
}

TEST(SyncCheckLoop, RequestsThatCannotBeMadeAreRetriedWithTheSameKeys) {
    LoopRun run;
    run.s.fake->Fail();  // first sync: retried
    for (int i = 0; i < 3; ++i) {
        run.s.fake->Answer(Keys(7, 8, 9));
    }
    run.s.fake->Fail();
    run.s.fake->Fail();
    run.s.fake->Answer(kNews);
    run.s.fake->Fail();  // the sync on news
    run.s.fake->Answer(kNews);
    run.s.fake->Answer(Msg("@a", "kept") + Keys(10, 11, 12));
    run.s.fake->Answer(kEnded);
    run.Run();

    EXPECT_EQ(run.Kinds(), (std::vector<std::string>{"first", "first", "first", "first", "check", "check", "check",
                                                     "sync", "check", "sync", "check"}));
    EXPECT_EQ(run.pauses, (std::vector<long long>{1000, 1000, 2000, 4000}));
    const auto& r = run.s.fake->requests;
    for (std::size_t i : {4u, 5u, 6u, 8u}) {
        EXPECT_NE(r[i].path.find("synckey=1_7%7C2_8%7C3_9&"), std::string::npos) << i;
    }
    EXPECT_EQ(r[7].body, r[9].body);
    EXPECT_EQ(run.delivered, std::vector<std::string>{"@a:kept"});
    EXPECT_EQ(run.ended, 1);
}

TEST(SyncCheckLoop, ChecksWithoutNewsStartAtLeastOneSecondApart) {
    LoopRun run;
    for (int i = 0; i < 3; ++i) {
        run.s.fake->Answer("");
    }
    for (int i = 0; i < 5; ++i) {
        run.s.fake->Answer(i % 2 == 0 ? kQuiet : "");  // an empty answer is no news either
    }
    run.Run();  // the sixth check finds the script used up and stops the loop
    EXPECT_EQ(run.Kinds().size(), 3u + 6u);
    // Checks 1 to 6 at 0, 1, 2, ... s on the fake clock, whose time only the pauses move.
    const std::vector<long long> checkTimes(run.requestTimes.begin() + 3, run.requestTimes.end());
    EXPECT_EQ(checkTimes, (std::vector<long long>{0, 1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(run.delivered.size(), 0u);
    EXPECT_EQ(run.ended, 0);
}

TEST(SyncCheckLoop, SessionEndIsRetcodeOtherThanZero) {
    const std::pair<std::string, SyncCheckResult> cases[] = {
        {kNews, SyncCheckResult::News},
        {kQuiet, SyncCheckResult::NoNews},
        {"", SyncCheckResult::NoNews},
        {kEnded, SyncCheckResult::SessionEnded},
        {"window.synccheck={\"retcode\":\"1100\",\"selector\":\"6\"}", SyncCheckResult::SessionEnded},
        {"window.synccheck={\"retcode\":\"\"}", SyncCheckResult::SessionEnded},
        {"\"selector\":\"6\"", SyncCheckResult::News},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifySyncCheck(c.first), c.second) << c.first;
    }
}

TEST(SyncCheckLoop, StopSignalEndsTheLoopAndItsPause) {
    LoopRun stoppedBefore;
    stoppedBefore.stop.Stop();
    stoppedBefore.Run();
    EXPECT_TRUE(stoppedBefore.s.fake->requests.empty());

    // A stop while messages are handed over ends the loop before the next one.
    LoopRun stopping;
    for (int i = 0; i < 3; ++i) {
        stopping.s.fake->Answer("");
    }
    stopping.s.fake->Answer(kNews);
    stopping.s.fake->Answer(Msg("@a", "1") + Msg("@a", "2"));
    RunSyncCheckLoop(
        stopping.s.session, stopping.stop,
        [&](const SyncedMessage& m) {
            stopping.delivered.push_back(m.content);
            stopping.stop.Stop();
        },
        nullptr, [](milliseconds) {}, [&] { return stopping.clock; });
    EXPECT_EQ(stopping.delivered, std::vector<std::string>{"1"});
    EXPECT_EQ(stopping.s.fake->requests.size(), 5u);

    // With the real pause (waiting on the signal) a stop ends the loop at once.
    FakeSession s;
    s.fake->otherwise = [](const RecordedRequest&) { return ScriptedAnswer{true, kQuiet}; };
    StopSignal stop;
    std::thread loop([&] { RunSyncCheckLoop(s.session, stop, nullptr, nullptr); });
    std::this_thread::sleep_for(milliseconds(50));  // the loop is now in its 1 s pause between checks
    stop.Stop();
    loop.join();
    EXPECT_TRUE(stop.Stopped());
}

}  // namespace
