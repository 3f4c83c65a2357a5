#include "pacing/start_budget.h"

#include <algorithm>
#include <iterator>

StartBudget::StartBudget(std::vector<Limit> limits) : limits_(std::move(limits)) {
    for (const Limit& limit : limits_) {
        longest_ = std::max(longest_, limit.within);
    }
}

std::chrono::milliseconds StartBudget::WaitBeforeStart(Clock::time_point now) const {
    std::lock_guard<std::mutex> guard(lock_);
    Clock::duration wait{0};
    for (const Limit& limit : limits_) {
        // The starts within the limit's time before `now`, oldest first.
        const auto first = std::find_if(starts_.begin(), starts_.end(),
                                        [&](Clock::time_point t) { return t > now - limit.within; });
        const auto inside = std::distance(first, starts_.end());
        if (inside < limit.starts) {
            continue;
        }
        // Room comes once enough of them have left the window.
        const Clock::time_point leaves = *std::next(first, inside - limit.starts) + limit.within;
        wait = std::max(wait, leaves - now);
    }
    return std::chrono::ceil<std::chrono::milliseconds>(wait);
}

void StartBudget::Started(Clock::time_point at, int times) {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < times; ++i) {
        // In time order, although a late count may name an earlier time.
        starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), at), at);
    }
    while (!starts_.empty() && starts_.front() <= starts_.back() - longest_) {
        starts_.pop_front();
    }
}

void StartBudget::Sent(Clock::time_point started, Clock::time_point ended, int timesSent) {
    if (timesSent > 0) {
        Started(started);
        Started(ended, timesSent - 1);
    }
}
