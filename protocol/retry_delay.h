#pragma once
// The pause after a request that could not be made: 1 s, doubling on every
// further failure up to 30 s; a success starts again at 1 s.
#include <chrono>

class RetryDelay {
public:
    std::chrono::milliseconds Next();
    void Reset();

private:
    std::chrono::milliseconds next_{kFirst};
    static constexpr std::chrono::milliseconds kFirst{1000};
    static constexpr std::chrono::milliseconds kLongest{30000};
};
