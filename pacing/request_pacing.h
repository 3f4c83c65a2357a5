#pragma once
// The pace of a poll that the service is meant to hold: two polls start at
// least a second apart unless the first was held for a second or more, so an
// answer that comes at once (an error page, a service that does not hold the
// poll) never makes the client spin.
#include <chrono>

#include "pacing/start_spacing.h"

class RequestPacing {
public:
    using Clock = StartSpacing::Clock;
    static constexpr std::chrono::milliseconds kSpacing{1000};

    // How long to wait at `now` before the next poll may start.
    std::chrono::milliseconds PauseBefore(Clock::time_point now) const;
    void Started(Clock::time_point now);
    void Ended(Clock::time_point now);

private:
    StartSpacing spacing_{kSpacing};
    bool held_ = false;  // the last poll was held kSpacing or longer
    Clock::time_point lastStart_{};
};
