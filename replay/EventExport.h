#pragma once

#include <ostream>

#include "replay/TimeRangeFilter.h"
#include "session/SessionReader.h"

namespace telvix::replay {

enum class ExportFormat { Csv, JsonLines };

// Decodes an open session from its start and writes the events of `range` to `out`, each with
// its recorded UTC time, as CSV or JSON Lines: the export of every front end. Stops early when
// `out` fails. False when reading the session failed (the reader's Error() says why).
bool ExportEvents(session::SessionReader& reader, ExportFormat format, TimeRange range,
                  std::ostream& out);

}  // namespace telvix::replay
