#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "core/model/TelemetrySnapshot.h"
#include "encode/UtcTime.h"

namespace telvix::session {

// The frame events' JSON lines as a session file keeps them: "time", "event" and "text" as
// `decode` prints them, and at a key frame also the whole "state" after the frame (the very
// line `decode` prints). Under a flood a frame's line with its state is some 2 KB for a frame
// of about 140 bytes, more than the file could take at the line's pace.
class StoredFrameLines {
  public:
    // `state`: a key frame's state, null for any other frame. The line is valid until the next
    // call.
    std::string_view Line(std::chrono::nanoseconds wall, std::string_view text,
                          const core::TelemetrySnapshot* state);

  private:
    std::string m_line;
    encode::UtcMillisText m_time;
};

}  // namespace telvix::session
