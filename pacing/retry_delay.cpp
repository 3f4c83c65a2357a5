#include "pacing/retry_delay.h"

#include <algorithm>

constexpr std::chrono::milliseconds RetryDelay::kFirst;

std::chrono::milliseconds RetryDelay::Next() {
    const std::chrono::milliseconds pause = next_;
    next_ = std::min(next_ * 2, longest_);
    return pause;
}

void RetryDelay::Reset() { next_ = kFirst; }
