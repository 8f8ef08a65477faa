#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/discovery/DeviceIdentity.h"
#include "serial/discovery/PortNameSource.h"

namespace telvix::serial {

// A port as discovery lists it, with the device behind it.
struct IdentifiedPort {
    std::string name;  // "ttyUSB0", or a path as given
    DeviceIdentity identity;
};

// The identity of a port list entry: udev's view of the tty device for a name ("ttyUSB0"),
// the path itself for an absolute path (a port given on the command line). Where no udev
// daemon has recorded the device's properties (containers), the USB device's own attributes
// in sysfs stand in for them.
DeviceIdentity IdentifyPort(const std::string& portName);

// Every port `source` finds, identified, sorted by name as the port list shows them.
std::vector<IdentifiedPort> IdentifyPorts(PortNameSource& source);

// The first of `ports` whose device is `wanted`.
std::optional<std::string> FindPortOf(const DeviceIdentity& wanted,
                                      const std::vector<IdentifiedPort>& ports);

// Where the device `wanted` can be opened now: its given path while that leads to a character
// device, otherwise the port that `source` lists for it. Nothing while it is absent.
std::optional<std::string> LocateDevice(const DeviceIdentity& wanted, PortNameSource& source);

}  // namespace telvix::serial
