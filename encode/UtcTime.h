#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace telvix::encode {

// A time since the Unix epoch as ISO 8601 in UTC with milliseconds: "2026-12-15T13:40:05.123Z".
// Sub-millisecond parts are cut, not rounded, so an event never appears later than it was.
std::string FormatUtcMillis(std::chrono::nanoseconds sinceEpoch);

// FormatUtcMillis for a run of times of which many share their millisecond (the events of one
// chunk carry its time): the text is made once for each millisecond.
class UtcMillisText {
  public:
    // Valid until the next call.
    const std::string& Of(std::chrono::nanoseconds sinceEpoch);

  private:
    std::int64_t m_millis = 0;
    std::string m_text;
};

// The wall clock's time now, since the Unix epoch.
inline std::chrono::nanoseconds WallClockNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
}

// Reads "YYYY-MM-DDTHH:MM:SS[.fff][Z]" (a blank may stand for the T) as UTC; nothing when the
// text is not such a time.
std::optional<std::chrono::nanoseconds> ParseUtcTime(std::string_view text);

}  // namespace telvix::encode
