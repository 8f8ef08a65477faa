#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "session/SessionFormat.h"

namespace telvix::session {

// The metadata a recording starts with: the Telvix version, the port and the device behind it,
// the start in UTC and the local time zone, the host's name, and the user's notes.
std::vector<MetadataEntry> RecordingMetadata(const std::string& telvixVersion,
                                             const std::string& port, const std::string& device,
                                             std::chrono::nanoseconds startWall,
                                             const std::string& notes);

// The local time zone as "+01:00 CET" (its offset from UTC and its abbreviation) at `when`.
std::string LocalTimeZone(std::chrono::nanoseconds when);

}  // namespace telvix::session
