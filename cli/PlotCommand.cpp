#include "cli/PlotCommand.h"

#include <chrono>
#include <cmath>
#include <iostream>

#include "cli/ExitStatus.h"
#include "replay/SessionPlayback.h"
#include "session/SessionReader.h"
#include "trend/TrendHistory.h"
#include "trend/TrendInput.h"
#include "trend/TrendRecorder.h"
#include "trendview/TrendPlotFile.h"

namespace telvix::cli {

namespace {

core::EventTime Seconds(double seconds) {
    return std::chrono::duration_cast<core::EventTime>(std::chrono::duration<double>(seconds));
}

std::vector<trend::TrendSeries> ChosenSeries(const PlotSettings& settings,
                                             const trend::TrendHistory& history) {
    std::vector<trend::TrendSeries> chosen;
    for (const std::string& name : settings.series) {
        chosen.push_back(*trend::FindTrendSeries(name));
    }
    if (chosen.empty()) {
        for (std::size_t i = 0; i < trend::kTrendSeriesCount; ++i) {
            const auto series = static_cast<trend::TrendSeries>(i);
            if (history.Series(series).Used()) {
                chosen.push_back(series);
            }
        }
    }
    return chosen;
}

// A session (told by its content, as decode tells it) plays on its recorded times; a raw
// capture's frames are taken as a second apart. An error text, or empty.
std::string ReadRecording(const std::string& path, core::TelemetryListener& listener) {
    if (!session::LooksLikeSqliteFile(path)) {
        return trend::ReadTrendInput(path, listener);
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
    trend::TrendHistory history(trend::TrendLimits{SIZE_MAX / 2, SIZE_MAX / 2});
    trend::TrendRecorder recorder(history);
    if (const std::string error = ReadRecording(settings.file, recorder); !error.empty()) {
        std::cerr << "telvix-cli plot: " << error << '\n';
        return kExitInputError;
    }
    if (!history.Origin()) {
        std::cerr << "telvix-cli plot: '" << settings.file << "' holds no telemetry frame\n";
        return kExitInputError;
    }
    const core::EventTime origin = *history.Origin();
    trendview::TrendPlotRequest request;
    request.series = ChosenSeries(settings, history);
    request.from = settings.fromSeconds ? origin + Seconds(*settings.fromSeconds) : origin;
    request.to = settings.toSeconds ? origin + Seconds(*settings.toSeconds) : *history.Latest();
    if (request.to <= request.from) {
        std::cerr << "telvix-cli plot: the range ends before it starts\n";
        return kExitInputError;
    }
    if (const std::string error = trendview::WriteTrendPlotFile(history, request, settings.out);
        !error.empty()) {
        std::cerr << "telvix-cli plot: " << error << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace telvix::cli
