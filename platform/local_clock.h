#pragma once
// One reading of the clock: seconds since 1970 UTC plus the local date and
// time as the platform gives them.
struct LocalClock {
    long long seconds = 0;
    int year = 0, month = 0, dayOfWeek = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalClock ReadClock();
