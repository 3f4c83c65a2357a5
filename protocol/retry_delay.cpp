#include "protocol/retry_delay.h"

#include <algorithm>

constexpr std::chrono::milliseconds RetryDelay::kFirst;
constexpr std::chrono::milliseconds RetryDelay::kLongest;

std::chrono::milliseconds RetryDelay::Next() {
    const std::chrono::milliseconds pause = next_;
    next_ = std::min(next_ * 2, kLongest);
    return pause;
}

void RetryDelay::Reset() { next_ = kFirst; }
