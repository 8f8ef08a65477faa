#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/SimulatorRunner.h"

namespace telvix::sim {

// Whether the file is a session (told by its content) rather than a raw capture.
bool IsSessionFile(const std::string& path);

// The received chunks of a session with their times since its start; nothing when the file
// cannot be read as a session, with the reason in error.
std::optional<std::vector<TimedBytes>> ReadSessionReplay(const std::string& path,
                                                         std::string& error);

}  // namespace telvix::sim
