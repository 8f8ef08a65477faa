#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "serial/discovery/PortNameSource.h"

namespace telvix::serial {

// The stand-in for device events where none arrive: the owner calls Changed() every kInterval
// and, when it returns true, enumerates the ports as on a device event.
class PortRescan {
  public:
    static constexpr std::chrono::seconds kInterval{2};

    // Takes the present ports as the known state. `source` must outlive this object.
    explicit PortRescan(PortNameSource& source);

    // Scans again; true when the set of names or the scan's error differs from the previous
    // scan. Order does not count: only the list's content is shown, sorted. While the source's
    // change token stays the same, no scan is made and the answer is false.
    bool Changed();

  private:
    static PortScan Normalised(PortScan scan);

    PortNameSource& m_source;
    std::optional<std::uint64_t> m_lastToken;
    PortScan m_last;
};

}  // namespace telvix::serial
