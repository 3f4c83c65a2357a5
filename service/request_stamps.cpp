#include "service/request_stamps.h"

std::string ShortStamp(const LocalClock& clock) {
    return std::to_string(clock.seconds) + std::to_string(clock.second);
}

std::string SendStamp(const LocalClock& clock) {
    return std::to_string(clock.seconds) + std::to_string(clock.minute) + std::to_string(clock.millisecond);
}

std::string SyncStamp(const LocalClock& clock) {
    return std::to_string(clock.seconds) + std::to_string(clock.second) + std::to_string(clock.millisecond);
}
