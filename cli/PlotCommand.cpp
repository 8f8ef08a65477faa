#include "PlotCommand.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <variant>

#include "ExitStatus.h"
#include "SessionPlayback.h"
#include "SessionReader.h"
#include "TimeArgument.h"
#include "TrendHistory.h"
#include "TrendInput.h"
#include "TrendPlotFile.h"
#include "TrendRecorder.h"

namespace telvix::cli {

namespace {

std::vector<TrendSeries> ChosenSeries(const PlotSettings& settings, const TrendHistory& history) {
    std::vector<TrendSeries> chosen;
    for (const std::string& name : settings.series) {
        chosen.push_back(*FindTrendSeries(name));
    }
    if (chosen.empty()) {
        for (std::size_t i = 0; i < kTrendSeriesCount; ++i) {
            const auto series = static_cast<TrendSeries>(i);
            if (history.Series(series).Used()) {
                chosen.push_back(series);
            }
        }
    }
    return chosen;
}

// A session plays on its recorded times; a raw capture's frames are taken as a second apart.
// An error text, or empty.
std::string ReadRecording(const std::string& path, bool isSession, TelemetryListener& listener) {
    if (!isSession) {
        return ReadTrendInput(path, listener);
    }
    session::SessionReader reader;
    if (!reader.Open(path)) {
        return reader.Error();
    }
    replay::SessionPlayback playback;
    playback.SetListener(listener);
    const bool read = reader.ForEachChunk(std::chrono::nanoseconds::zero(),
                                          [&playback](const session::Chunk& chunk) {
                                              playback.Play(chunk);
                                              return true;
                                          });
    return read ? std::string() : reader.Error();
}

}  // namespace

int RunPlot(const PlotSettings& settings) {
    // A whole recording is plotted, however long.
    TrendHistory history(TrendLimits{SIZE_MAX / 2, SIZE_MAX / 2});
    TrendRecorder recorder(history);
    // Told by its content, as decode tells it.
    const bool isSession = session::LooksLikeSqliteFile(settings.file);
    if (const std::string error = ReadRecording(settings.file, isSession, recorder);
        !error.empty()) {
        std::cerr << "telvix-cli plot: " << error << '\n';
        return kExitInputError;
    }
    if (!history.Origin()) {
        std::cerr << "telvix-cli plot: '" << settings.file << "' holds no telemetry frame\n";
        return kExitInputError;
    }
    const RecordingSpan span{*history.Origin(), *history.Latest(), isSession,
                             isSession ? "session" : "capture"};
    const std::variant<ResolvedRange, std::string> range =
        ResolveTimeRange(settings.from, settings.to, span, Instant::Refused);
    if (const auto* refusal = std::get_if<std::string>(&range)) {
        std::cerr << "telvix-cli plot: " << *refusal << '\n';
        return kExitInputError;
    }
    TrendPlotRequest request;
    request.series = ChosenSeries(settings, history);
    request.from = std::get<ResolvedRange>(range).from.value_or(span.start);
    request.to = std::get<ResolvedRange>(range).to.value_or(span.end);
    if (const std::string error = WriteTrendPlotFile(history, request, settings.out);
        !error.empty()) {
        std::cerr << "telvix-cli plot: " << error << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace telvix::cli
