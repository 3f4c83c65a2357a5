/*
 * Derives every field from one gettimeofday reading, so the UTC seconds and the local time agree.
 */
#include "platform/local_clock.h"

#include <sys/time.h>

#include <ctime>

LocalClock ReadClock() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    LocalClock clock;
    clock.seconds = static_cast<long long>(now.tv_sec);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    clock.year = local.tm_year + 1900;
    clock.month = local.tm_mon + 1;
    clock.dayOfWeek = local.tm_wday;
    clock.day = local.tm_mday;
    clock.hour = local.tm_hour;
    clock.minute = local.tm_min;
    clock.second = local.tm_sec;
    clock.millisecond = static_cast<int>(now.tv_usec / 1000);
    return clock;
}
