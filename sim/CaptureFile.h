#pragma once

#include <memory>
#include <string>

#include "sim/ReplaySource.h"

namespace telvix::sim {

// A raw capture read from its file a block at a time and cut into pieces where a receiver is
// idle (see FrameEndSplitter): memory stays bounded however long the file, a FIFO or
// /dev/zero included. Nothing when the file cannot be opened, with the reason in refusal.
std::unique_ptr<ReplaySource> OpenCaptureFile(const std::string& path, ReplayRefusal& refusal);

}  // namespace telvix::sim
