/*
 * Fills the clock from two calls: time for the UTC seconds, GetLocalTime for the local fields.
 */
#include "platform/local_clock.h"

#include <windows.h>

#include <ctime>

LocalClock ReadClock() {
    LocalClock clock;
    clock.seconds = static_cast<long long>(std::time(nullptr));
    SYSTEMTIME local{};
    GetLocalTime(&local);
    // SYSTEMTIME holds the full year and months from 1, so nothing is shifted.
    clock.year = local.wYear;
    clock.month = local.wMonth;
    clock.dayOfWeek = local.wDayOfWeek;
    clock.day = local.wDay;
    clock.hour = local.wHour;
    clock.minute = local.wMinute;
    clock.second = local.wSecond;
    clock.millisecond = local.wMilliseconds;
    return clock;
}
