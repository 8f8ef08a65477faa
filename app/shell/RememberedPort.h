#pragma once

#include <optional>
#include <string>

#include "serial/discovery/DeviceIdentity.h"
#include "serial/discovery/PortNameSource.h"

namespace telvix::app {

// The device of the last connection, kept in the settings file so that the next start selects
// it again, under whatever name it has now.
void RememberDevice(const serial::DeviceIdentity& identity);
std::optional<serial::DeviceIdentity> RememberedDevice();

// The port list entry of the remembered device when it is present now: a port `ports` lists
// with the same identity, or a remembered path that leads to a device. Empty otherwise.
std::string RememberedPortToSelect(serial::PortNameSource& ports);

}  // namespace telvix::app
