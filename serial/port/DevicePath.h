#pragma once

#include <string>

namespace telvix::serial {

// The device path for an entry of the port list: "/dev/" followed by the port name, as a
// Windows port name is prefixed with "\\.\". An entry that already is an absolute path (a port
// given on the command line, a pseudo-terminal in a test) is used as it stands. An empty name
// gives "/dev/", which fails to open like any other missing device.
std::string DevicePathForPort(const std::string& portName);

}  // namespace telvix::serial
