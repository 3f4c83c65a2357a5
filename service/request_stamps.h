#pragma once
// Request stamps: decimal numbers that make a URL, body or message id unique.
// Each is built from one clock reading; a request that uses a stamp in several
// places reads the clock once (ReadClock()) and passes the reading to all.
#include <string>

#include "platform/local_clock.h"

// seconds, then the local second
std::string ShortStamp(const LocalClock& clock);
// seconds, then the local minute and millisecond
std::string SendStamp(const LocalClock& clock);
// seconds, then the local second and millisecond
std::string SyncStamp(const LocalClock& clock);
