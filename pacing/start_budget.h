#pragma once
// Keeps the starts of something within limits of the form "at most N starts
// within any T": a start waits until every limit has room for it. One start
// may count several times (a request that went out more than once). Threads
// may count and ask at the same time.
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

class StartBudget {
public:
    using Clock = std::chrono::steady_clock;
    struct Limit {
        int starts;
        std::chrono::milliseconds within;
    };
    // Every limit allows one start at least.
    explicit StartBudget(std::vector<Limit> limits);

    // How long a start at `now` must wait; zero when it may start at once.
    std::chrono::milliseconds WaitBeforeStart(Clock::time_point now) const;
    // Counts `times` starts at `at` (0 counts none).
    void Started(Clock::time_point at, int times = 1);
    // Counts a request that started at `started` and ended at `ended`,
    // having gone out `timesSent` times: once at its start, and the times it
    // went out again at its end, when they are known (0 counts nothing).
    void Sent(Clock::time_point started, Clock::time_point ended, int timesSent);

private:
    mutable std::mutex lock_;
    std::vector<Limit> limits_;
    std::chrono::milliseconds longest_{0};
    std::deque<Clock::time_point> starts_;  // oldest first, none older than the longest limit needs
};
