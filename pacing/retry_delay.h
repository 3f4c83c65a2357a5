#pragma once
// The pause after a request that could not be made: 1 s, doubling on every
// further failure up to the longest (30 s unless told); a success starts
// again at 1 s.
#include <chrono>

class RetryDelay {
public:
    explicit RetryDelay(std::chrono::milliseconds longest = std::chrono::milliseconds(30000)) : longest_(longest) {}
    std::chrono::milliseconds Next();
    void Reset();

private:
    static constexpr std::chrono::milliseconds kFirst{1000};
    std::chrono::milliseconds longest_;
    std::chrono::milliseconds next_{kFirst};
};
