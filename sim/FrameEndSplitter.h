#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telvix::sim {

// Cuts a raw capture into pieces that each end where a receiver would be idle again: after a
// telemetry frame's last CRC digit, after a six-byte reply, or after a frame given up as too
// long. Replies to commands may then go between two pieces without landing inside a frame.
// The pieces put together give the capture back unchanged.
std::vector<std::string> SplitAtFrameEnds(std::string_view capture);

}  // namespace telvix::sim
