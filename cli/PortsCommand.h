#pragma once

#include "cli/CommandLine.h"

namespace telvix::cli {

// telvix-cli ports: the serial ports that discovery finds, as the window's port list shows
// them (sorted, one name per line). A discovery error is reported as the window reports it,
// after the names found before it; the status is then 1. The long listing adds the device
// behind each port, tab-separated: name, vendor:product id, serial number, description (an
// empty field where the device has none).
int RunPorts(const PortsSettings& settings);

}  // namespace telvix::cli
