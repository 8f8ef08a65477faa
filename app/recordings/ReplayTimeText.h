#pragma once

#include <QString>
#include <chrono>

namespace telvix::app {

// The times a replay shows, as texts.

// "1:23 / 10:05": the position and the session's duration as elapsed time in whole seconds, with
// hours for both ("0:01:23 / 2:00:00") once the session lasts an hour.
QString ElapsedText(std::chrono::nanoseconds position, std::chrono::nanoseconds duration);

// "2026-12-15 14:40:05": a wall-clock time (since the Unix epoch) in the computer's local time,
// to the second.
QString LocalWallClockText(std::chrono::nanoseconds sinceEpoch);

// "2026-12-15T13:40:05.123Z", as events are stamped.
QString UtcText(std::chrono::nanoseconds sinceEpoch);

}  // namespace telvix::app
