#include "pacing/request_pacing.h"

constexpr std::chrono::milliseconds RequestPacing::kSpacing;

std::chrono::milliseconds RequestPacing::PauseBefore(Clock::time_point now) const {
    return held_ ? std::chrono::milliseconds(0) : spacing_.WaitBeforeStart(now);
}

void RequestPacing::Started(Clock::time_point now) {
    spacing_.Started(now);
    lastStart_ = now;
    held_ = false;
}

void RequestPacing::Ended(Clock::time_point now) { held_ = now - lastStart_ >= kSpacing; }
