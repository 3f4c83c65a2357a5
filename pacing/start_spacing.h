#pragma once
// Keeps the starts of something at least a given time apart: the next start
// waits for what is left of the spacing since the last one.
#include <chrono>
#include <optional>

class StartSpacing {
public:
    using Clock = std::chrono::steady_clock;
    explicit StartSpacing(std::chrono::milliseconds spacing) : spacing_(spacing) {}

    // How long a start at `now` must wait; zero when it may start at once.
    std::chrono::milliseconds WaitBeforeStart(Clock::time_point now) const;
    void Started(Clock::time_point now) { last_ = now; }

private:
    std::chrono::milliseconds spacing_;
    std::optional<Clock::time_point> last_;
};
