/*
 * Replays a session through a chain of playback, range filter and writer, so that only the events
 * inside the range reach the stream.
 */
#include "replay/EventExport.h"

#include <memory>

#include "encode/CsvEventWriter.h"
#include "encode/JsonEventWriter.h"
#include "replay/SessionPlayback.h"

namespace telvix::replay {

core::Outcome ExportEvents(session::SessionReader& reader, ExportFormat format, TimeRange range,
                           std::ostream& out) {
    std::unique_ptr<core::TelemetryListener> writer;
    if (format == ExportFormat::Csv) {
        writer = std::make_unique<encode::CsvEventWriter>(out, encode::EventTimeStamp::Utc);
    } else {
        writer = std::make_unique<encode::JsonEventWriter>(out, encode::EventTimeStamp::Utc);
    }
    // Declared in this order so that the writer outlives the filter and the filter the playback
    // that refers to it.
    TimeRangeFilter filter(*writer, range);
    SessionPlayback playback;
    playback.SetListener(filter);
    // Read from zero even for a later range, so the playback has seen everything before the first
    // event let through.
    const bool read = reader.ForEachChunk(std::chrono::nanoseconds::zero(),
                                          [&playback, &out](const session::Chunk& chunk) {
                                              playback.Play(chunk);
                                              return static_cast<bool>(out);
                                          });
    return read ? core::Outcome::Ok() : core::Outcome::Failure(reader.Error());
}

}  // namespace telvix::replay
