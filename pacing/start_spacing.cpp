#include "pacing/start_spacing.h"

std::chrono::milliseconds StartSpacing::WaitBeforeStart(Clock::time_point now) const {
    if (!last_ || now >= *last_ + spacing_) {
        return std::chrono::milliseconds(0);
    }
    return std::chrono::ceil<std::chrono::milliseconds>(*last_ + spacing_ - now);
}
