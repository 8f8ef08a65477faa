/*
 * Runs the three commands that read a recorded session: decoding it to JSON Lines, exporting a
 * time range and printing a summary. Each opens a SessionReader, stops with a message on standard
 * error if the file cannot be used, and writes its result to standard output. When decoding or
 * exporting, the output is checked before a late read error is reported, so a failed write decides
 * the exit status first.
 */
#include "cli/SessionCommands.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/ExitStatus.h"
#include "cli/OutputErrors.h"
#include "cli/TimeArgument.h"
#include "core/result/Outcome.h"
#include "encode/JsonEventWriter.h"
#include "encode/UtcTime.h"
#include "replay/EventExport.h"
#include "replay/SessionPlayback.h"
#include "session/SessionReader.h"

namespace telvix::cli {

namespace {

// A damaged session ends with a failure; a file that is no usable session is a wrong input.
int ReportReadError(const char* tool, const std::string& sentence,
                    const session::SessionReader& reader) {
    std::cerr << "telvix-cli " << tool << ": " << sentence << '\n';
    return reader.Failure() == session::OpenFailure::Damaged ? kExitFailure : kExitInputError;
}

int ReportReadError(const char* tool, const session::SessionReader& reader) {
    return ReportReadError(tool, reader.Error(), reader);
}

// Decodes every chunk into `listener` and flushes the output; the exit status.
int Play(const char* tool, session::SessionReader& reader, core::TelemetryListener& listener) {
    replay::SessionPlayback playback;
    playback.SetListener(listener);
    // Clears what opening the file may have left, so that a value found in errno afterwards comes
    // from the playback or its output.
    errno = 0;
    const bool read = reader.ForEachChunk(std::chrono::nanoseconds::zero(),
                                          [&playback](const session::Chunk& chunk) {
                                              // The stream's state is the callback's result, so
                                              // the reader learns after each chunk whether the
                                              // output still works.
                                              playback.Play(chunk);
                                              return static_cast<bool>(std::cout);
                                          });
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return read ? kExitOk : ReportReadError(tool, reader);
}

// The range as export compares it: to the millisecond, as event times are printed, so that a
// time copied from an event's line takes that event in.
replay::TimeRange PrintedRange(const ResolvedRange& resolved) {
    replay::TimeRange range;
    // Treats both ends alike; an end that was not given stays unset in the result. For example,
    // 12:00:00.123987 becomes 12:00:00.123. Times before 1970 are rounded down as well, where a
    // plain duration_cast would move them towards 1970.
    for (auto [end, bound] :
         {std::pair{&resolved.from, &range.from}, std::pair{&resolved.to, &range.to}}) {
        if (*end) {
            *bound = std::chrono::floor<std::chrono::milliseconds>(**end);
        }
    }
    return range;
}

std::string Duration(std::chrono::nanoseconds span) {
    const double seconds = std::chrono::duration<double>(span).count();
    // Large enough for any span: 64-bit nanoseconds reach about 9223372036.855 s, which takes 17
    // characters with a sign, plus the terminator. A span of 1500000000 ns gives "1.500 s".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

}  // namespace

int RunSessionDecode(const std::string& path) {
    session::SessionReader reader;
    if (const core::Outcome opened = reader.Open(path); !opened) {
        return ReportReadError("decode", opened.Text(), reader);
    }
    encode::JsonEventWriter writer(std::cout, encode::EventTimeStamp::Utc);
    return Play("decode", reader, writer);
}

int RunExport(const ExportSettings& settings) {
    session::SessionReader reader;
    if (const core::Outcome opened = reader.Open(settings.file); !opened) {
        return ReportReadError("export", opened.Text(), reader);
    }
    // Needed before the range, because the session's first and last wall-clock times are what the
    // requested bounds are resolved against.
    const std::optional<session::SessionSummary> summary = reader.Summary();
    if (!summary) {
        return ReportReadError("export", reader);
    }
    const RecordingSpan span{summary->firstWall, summary->lastWall, true, "session"};
    const std::variant<ResolvedRange, std::string> range =
        ResolveTimeRange(settings.from, settings.to, span, Instant::Allowed);
    // The variant holds a sentence instead of a range when the bounds are refused; that counts as
    // wrong input and ends the command before any event is printed.
    if (const auto* refusal = std::get_if<std::string>(&range)) {
        std::cerr << "telvix-cli export: " << *refusal << '\n';
        return kExitInputError;
    }
    errno = 0;
    const core::Outcome exported =
        replay::ExportEvents(reader,
                             settings.format == OutputFormat::Csv ? replay::ExportFormat::Csv
                                                                  : replay::ExportFormat::JsonLines,
                             PrintedRange(std::get<ResolvedRange>(range)), std::cout);
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return exported ? kExitOk : ReportReadError("export", exported.Text(), reader);
}

int RunInfo(const InfoSettings& settings) {
    session::SessionReader reader;
    if (const core::Outcome opened = reader.Open(settings.file); !opened) {
        return ReportReadError("info", opened.Text(), reader);
    }
    const std::optional<session::SessionSummary> summary = reader.Summary();
    if (!summary) {
        return ReportReadError("info", reader);
    }
    for (const session::MetadataEntry& entry : reader.Metadata()) {
        std::cout << entry.key << ": " << entry.value << '\n';
    }
    // Without chunks there is no first or last time, so both keys are printed with nothing after
    // them and the set of lines stays the same.
    const bool empty = summary->chunks == 0;
    // The duration comes from the mono times, so it need not equal last_utc minus first_utc if the
    // system clock was set during the recording.
    std::cout << "first_utc: " << (empty ? "" : encode::FormatUtcMillis(summary->firstWall)) << '\n'
              << "last_utc: " << (empty ? "" : encode::FormatUtcMillis(summary->lastWall)) << '\n'
              << "duration: " << Duration(summary->lastMono - summary->firstMono) << '\n'
              << "chunks: " << summary->chunks << '\n'
              << "received_bytes: " << summary->receivedBytes << '\n'
              << "sent_bytes: " << summary->sentBytes << '\n'
              << "frames: " << summary->frames << '\n'
              << "crc_errors: " << summary->crcErrors << '\n'
              << "replies: " << summary->replies << '\n';
    return FinishOutput(std::cout);
}

}  // namespace telvix::cli
