#pragma once

namespace telvix::encode {

// Whether an event writer puts the event's time first on each line. Utc reads the event's time
// as nanoseconds since the Unix epoch (as a session's playback and recording give it) and writes
// it as ISO 8601 in UTC with milliseconds; without it the output is as it always was.
enum class EventTimeStamp { Omitted, Utc };

}  // namespace telvix::encode
