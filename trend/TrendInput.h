#pragma once

#include <chrono>
#include <istream>
#include <string>

#include "core/model/TelemetryListener.h"
#include "core/result/Outcome.h"

namespace telvix::trend {

// A raw capture carries no times: its events are taken to come one frame period apart, the
// module's usual pace.
inline constexpr std::chrono::nanoseconds kCaptureFramePeriod = std::chrono::seconds(1);

// Feeds a raw capture of the module's serial output, byte by byte, to the same reception and
// decoding as the window, and tells the listener every event, the n-th (from 0) stamped
// n x framePeriod. Returns an error text, empty when the whole stream was read.
std::string ReadRawCapture(std::istream& in, core::TelemetryListener& listener,
                           std::chrono::nanoseconds framePeriod = kCaptureFramePeriod);

// Reads a recorded file into the listener, by the kind its name says; a name of no known kind is
// read as a raw capture. The reason, naming the file, when it cannot be read.
core::Outcome ReadTrendInput(const std::string& path, core::TelemetryListener& listener);

}  // namespace telvix::trend
