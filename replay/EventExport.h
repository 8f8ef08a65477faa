#pragma once

#include <ostream>

#include "core/result/Outcome.h"
#include "replay/TimeRangeFilter.h"
#include "session/SessionReader.h"

namespace telvix::replay {

enum class ExportFormat { Csv, JsonLines };

// Decodes an open session from its start and writes the events of `range` to `out`, each with
// its recorded UTC time, as CSV or JSON Lines: the export of every front end. Stops early when
// `out` fails. The reader's sentence when reading the session failed (its Failure() says how).
core::Outcome ExportEvents(session::SessionReader& reader, ExportFormat format, TimeRange range,
                           std::ostream& out);

}  // namespace telvix::replay
