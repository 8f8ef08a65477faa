#pragma once

#include <optional>
#include <string>

#include "app/shell/StartUpConnection.h"
#include "serial/discovery/DeviceIdentity.h"
#include "serial/discovery/PortNameSource.h"

namespace telvix::app {

// The device of the last connection, kept in the settings file so that the next start selects
// it again, under whatever name it has now. A temporary pseudo-terminal is not remembered: the
// device remembered before stays.
void RememberDevice(const serial::DeviceIdentity& identity);
std::optional<serial::DeviceIdentity> RememberedDevice();

// The remembered device as `ports` and the file system show it now: the port list entry to
// select and open (a port with the same identity, or a remembered path that leads to a device),
// or none, and why, when it is absent, was a temporary pseudo-terminal or nothing is remembered.
StartUpConnection LocateRememberedDevice(serial::PortNameSource& ports);

}  // namespace telvix::app
