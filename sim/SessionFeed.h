#pragma once

#include <memory>
#include <string>

#include "sim/ReplaySource.h"
#include "sim/SimulatorRunner.h"

namespace telvix::sim {

// The received chunks of a session with their times since its start, read from the file a
// batch at a time; nothing when the file cannot be read as a session, with the reason in
// refusal.
std::unique_ptr<ReplaySource> OpenSessionReplay(const std::string& path, ReplayRefusal& refusal);

}  // namespace telvix::sim
