#pragma once

#include "serial/discovery/PortNameSource.h"

namespace telvix::serial {

// The present serial ports as libudev sees them in sysfs (no udev daemon needed): tty devices
// with real hardware behind them, each by its kernel name ("ttyUSB0", "ttyACM0", "ttyS0").
//
// Hardware behind a tty means a parent device; that leaves out virtual terminals, consoles
// and pseudo-terminals. The legacy ports the serial core registers whether or not a UART
// answers (ttyS1 to ttyS31 on most PCs) are left out too: their "type" attribute reads 0, the
// unknown port type. A failing udev call ends the scan with its negative errno.
class UdevPortNameSource : public PortNameSource {
  public:
    PortScan ScanPorts() override;
    // A hash of the names in the tty class folder of sysfs: a port arriving or leaving adds or
    // removes its entry there.
    std::optional<std::uint64_t> ChangeToken() override;
};

}  // namespace telvix::serial
