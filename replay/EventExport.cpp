#include "replay/EventExport.h"

#include <memory>

#include "encode/CsvEventWriter.h"
#include "encode/JsonEventWriter.h"
#include "replay/SessionPlayback.h"

namespace telvix::replay {

Outcome ExportEvents(session::SessionReader& reader, ExportFormat format, TimeRange range,
                     std::ostream& out) {
    std::unique_ptr<TelemetryListener> writer;
    if (format == ExportFormat::Csv) {
        writer = std::make_unique<CsvEventWriter>(out, EventTimeStamp::Utc);
    } else {
        writer = std::make_unique<JsonEventWriter>(out, EventTimeStamp::Utc);
    }
    TimeRangeFilter filter(*writer, range);
    SessionPlayback playback;
    playback.SetListener(filter);
    const bool read = reader.ForEachChunk(std::chrono::nanoseconds::zero(),
                                          [&playback, &out](const session::Chunk& chunk) {
                                              playback.Play(chunk);
                                              return static_cast<bool>(out);
                                          });
    return read ? Outcome::Ok() : Outcome::Failure(reader.Error());
}

}  // namespace telvix::replay
