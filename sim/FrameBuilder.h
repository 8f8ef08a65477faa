#pragma once

#include <cstdint>
#include <string>

#include "sim/VehicleState.h"

namespace telvix::sim {

// The text of one telemetry frame for the given state: every field followed by a blank,
// from the "S" of the status field up to, not including, the "Z" of the trailer.
// The frame number picks which letter of each equivalent pair (A/B, C/D, E/F) is used, so all
// of them appear in turn. With harvester set, the harvester fields (WA to WF) follow.
std::string BuildTelemetryText(const VehicleState& state, std::uint64_t frameNumber,
                               bool harvester);

}  // namespace telvix::sim
