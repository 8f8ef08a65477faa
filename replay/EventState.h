#pragma once

#include <optional>
#include <string_view>

#include "core/model/TelemetrySnapshot.h"

namespace telvix::replay {

// The state an event line carries (its "state" object, as JsonEventWriter writes it) back as a
// snapshot; nothing when the line is not such an event. Numeric values are left out: the core
// reads them from the texts.
std::optional<core::TelemetrySnapshot> StateOfEventLine(std::string_view jsonLine);

}  // namespace telvix::replay
