#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "serial/discovery/DeviceIdentity.h"
#include "session/SessionFormat.h"

namespace telvix::session {

// The metadata entries that name the device behind a discovered port (vendor:product, serial
// number, model, udev's ID_PATH, each where known), so that a session tells which adapter it
// was recorded from; none for a path given by the user or a port udev does not know.
std::vector<MetadataEntry> DeviceMetadata(const serial::DeviceIdentity& identity);

// The session's metadata for recording from `port`: the host's and the port's, with the
// identity of the device behind a discovered port.
std::vector<MetadataEntry> PortRecordingMetadata(const std::string& port,
                                                 std::chrono::nanoseconds startWall);

}  // namespace telvix::session
