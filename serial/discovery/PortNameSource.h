#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvix::serial {

// One pass over the present ports: their names in discovery order, and the error code that
// ended the pass early (0 when it completed). Names found before an error are kept.
struct PortScan {
    std::vector<std::string> names;
    int error = 0;
};

// Where port names come from: libudev in the program, a fixed list in tests.
class PortNameSource {
  public:
    virtual ~PortNameSource() = default;
    virtual PortScan ScanPorts() = 0;

    // A cheap token that changes whenever a scan might give another result, or nothing when
    // the source has none. A periodic rescan compares it first and skips the full scan while it
    // stays the same, so an idle window costs next to nothing.
    virtual std::optional<std::uint64_t> ChangeToken() { return std::nullopt; }
};

}  // namespace telvix::serial
