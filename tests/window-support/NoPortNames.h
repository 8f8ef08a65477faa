#pragma once

#include "serial/discovery/PortNameSource.h"

namespace telvix::test {

// Keeps the machine's ports out of a test's window: discovery finds nothing, so only the ports
// the test gives are listed, whatever the machine has plugged in.
class NoPortNames final : public serial::PortNameSource {
  public:
    serial::PortScan ScanPorts() override { return {}; }
};

}  // namespace telvix::test
