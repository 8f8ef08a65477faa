#include "cli/SessionCommands.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/ExitStatus.h"
#include "cli/OutputErrors.h"
#include "encode/JsonEventWriter.h"
#include "encode/UtcTime.h"
#include "replay/EventExport.h"
#include "replay/SessionPlayback.h"
#include "session/SessionReader.h"

namespace telvix::cli {

namespace {

int ReportReadError(const char* tool, const session::SessionReader& reader) {
    std::cerr << "telvix-cli " << tool << ": " << reader.Error() << '\n';
    return reader.Failure() == session::OpenFailure::Damaged ? kExitFailure : kExitInputError;
}

// Decodes every chunk into `listener` and flushes the output; the exit status.
int Play(const char* tool, session::SessionReader& reader, core::TelemetryListener& listener) {
    replay::SessionPlayback playback;
    playback.SetListener(listener);
    errno = 0;
    const bool read = reader.ForEachChunk(std::chrono::nanoseconds::zero(),
                                          [&playback](const session::Chunk& chunk) {
                                              playback.Play(chunk);
                                              return static_cast<bool>(std::cout);
                                          });
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return read ? kExitOk : ReportReadError(tool, reader);
}

// A TIME of export: a UTC time, or seconds after the session's first chunk ("90s").
std::optional<std::chrono::nanoseconds> ReadTime(const std::string& text,
                                                 std::chrono::nanoseconds start) {
    if (text.size() > 1 && text.back() == 's') {
        char* end = nullptr;
        const std::string number = text.substr(0, text.size() - 1);
        const double seconds = std::strtod(number.c_str(), &end);
        if (end == number.c_str() + number.size() && seconds >= 0 && seconds < 1e9) {
            return start + std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
        }
        return std::nullopt;
    }
    return encode::ParseUtcTime(text);
}

std::string Duration(std::chrono::nanoseconds span) {
    const double seconds = std::chrono::duration<double>(span).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

}  // namespace

int RunSessionDecode(const std::string& path) {
    session::SessionReader reader;
    if (!reader.Open(path)) {
        return ReportReadError("decode", reader);
    }
    encode::JsonEventWriter writer(std::cout, encode::EventTimeStamp::Utc);
    return Play("decode", reader, writer);
}

int RunExport(const ExportSettings& settings) {
    session::SessionReader reader;
    if (!reader.Open(settings.file)) {
        return ReportReadError("export", reader);
    }
    const std::optional<session::SessionSummary> summary = reader.Summary();
    if (!summary) {
        return ReportReadError("export", reader);
    }
    replay::TimeRange range;
    for (auto [text, bound] :
         {std::pair{&settings.from, &range.from}, std::pair{&settings.to, &range.to}}) {
        if (text->empty()) {
            continue;
        }
        *bound = ReadTime(*text, summary->firstWall);
        if (!*bound) {
            std::cerr << "telvix-cli export: '" << *text
                      << "' is not a time: give a UTC time such as 2026-12-15T13:40:05.123Z "
                         "or seconds from the start such as 90s\n";
            return kExitInputError;
        }
    }
    errno = 0;
    const bool read =
        replay::ExportEvents(reader,
                             settings.format == OutputFormat::Csv ? replay::ExportFormat::Csv
                                                                  : replay::ExportFormat::JsonLines,
                             range, std::cout);
    if (const int status = FinishOutput(std::cout); status != kExitOk) {
        return status;
    }
    return read ? kExitOk : ReportReadError("export", reader);
}

int RunInfo(const InfoSettings& settings) {
    session::SessionReader reader;
    if (!reader.Open(settings.file)) {
        return ReportReadError("info", reader);
    }
    const std::optional<session::SessionSummary> summary = reader.Summary();
    if (!summary) {
        return ReportReadError("info", reader);
    }
    for (const session::MetadataEntry& entry : reader.Metadata()) {
        std::cout << entry.key << ": " << entry.value << '\n';
    }
    const bool empty = summary->chunks == 0;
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
