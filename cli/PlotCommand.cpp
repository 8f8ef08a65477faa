/*
 * Reads a whole recording into a trend history, settles which series and time range to draw, and
 * writes the image. Events pass from the session playback or the raw capture reader through the
 * recorder into the history, which the later steps only read. Each step runs only if the one
 * before succeeded, so the output file is not touched until there is something to draw. Unreadable
 * input and an unusable range end with the input error status, an empty chart or a failed write
 * with the general failure.
 */
#include "cli/PlotCommand.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <variant>

#include "cli/ExitStatus.h"
#include "cli/TimeArgument.h"
#include "core/result/Outcome.h"
#include "replay/SessionPlayback.h"
#include "session/RecordingKind.h"
#include "session/SessionReader.h"
#include "trend/TrendHistory.h"
#include "trend/TrendInput.h"
#include "trend/TrendRecorder.h"
#include "trendview/TrendPlotFile.h"

namespace telvix::cli {

namespace {

std::vector<trend::TrendSeries> ChosenSeries(const PlotSettings& settings,
                                             const trend::TrendHistory& history) {
    std::vector<trend::TrendSeries> chosen;
    for (const std::string& name : settings.series) {
        // Dereferenced without a check because the option's reader has already refused names that
        // FindTrendSeries does not know. The order and any repeats are kept as given.
        chosen.push_back(*trend::FindTrendSeries(name));
    }
    // With no series named, those the history has used are taken in the order of the enumeration.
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

// A session plays on its recorded times; a raw capture's frames are taken as a second apart.
core::Outcome ReadRecording(const std::string& path, bool isSession,
                            core::TelemetryListener& listener) {
    if (!isSession) {
        return trend::ReadTrendInput(path, listener);
    }
    session::SessionReader reader;
    if (core::Outcome opened = reader.Open(path); !opened) {
        return opened;
    }
    replay::SessionPlayback playback;
    playback.SetListener(listener);
    const bool read = reader.ForEachChunk(std::chrono::nanoseconds::zero(),
                                          [&playback](const session::Chunk& chunk) {
                                              playback.Play(chunk);
                                              // The callback never asks to stop, so a false result
                                              // from ForEachChunk means a reading error, not an
                                              // early end.
                                              return true;
                                          });
    return read ? core::Outcome::Ok() : core::Outcome::Failure(reader.Error());
}

// Both ends of the range count: with from 10 s and to 20 s, a value at exactly 20 s is enough. A
// row holding NaN marks a gap and does not count, so a series can be used and still have nothing
// to draw here.
bool HasValueBetween(const trend::SeriesView& series, core::EventTime from, core::EventTime to) {
    if (!series.Used()) {
        return false;
    }
    for (std::size_t row = 0; row < series.Size(); ++row) {
        if (series.TimeAt(row) >= from && series.TimeAt(row) <= to &&
            !std::isnan(series.ValueAt(row))) {
            return true;
        }
    }
    return false;
}

// Why the request would draw an empty chart, or empty when some series has a value to draw.
std::string NothingToPlot(const trend::TrendHistory& history,
                          const trendview::TrendPlotRequest& request, bool rangeGiven) {
    // The names gathered matter only if every series turns out empty; the first one with a value
    // ends the search and drops them.
    std::string names;
    for (const trend::TrendSeries series : request.series) {
        if (HasValueBetween(history.Series(series), request.from, request.to)) {
            return {};
        }
        names += (names.empty() ? "" : ", ") + std::string(trend::Info(series).name);
    }
    const std::string where = rangeGiven ? " in the range" : "";
    // No names means the request held no series at all: none was asked for and the history has
    // used none.
    if (names.empty()) {
        return "there is nothing to plot: no series has a value" + where;
    }
    // Gives "speed has no value" for one series and "tacho, speed have no value" for two.
    const bool one = request.series.size() == 1;
    return "there is nothing to plot: " + names + (one ? " has" : " have") + " no value" + where;
}

}  // namespace

int RunPlot(const PlotSettings& settings) {
    // A whole recording is plotted, however long.
    trend::TrendHistory history(trend::TrendLimits{SIZE_MAX / 2, SIZE_MAX / 2});
    trend::TrendRecorder recorder(history);
    const bool isSession =
        session::KindOfRecording(settings.file) == session::RecordingKind::Session;
    if (const core::Outcome read = ReadRecording(settings.file, isSession, recorder); !read) {
        std::cerr << "telvix-cli plot: " << read.Text() << '\n';
        return kExitInputError;
    }
    // Must come before the span is built, which dereferences the first and last times.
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
    trendview::TrendPlotRequest request;
    request.series = ChosenSeries(settings, history);
    // An end of the range left open falls back to the recording's own: with only a start given,
    // the plot runs from there to the last recorded time.
    request.from = std::get<ResolvedRange>(range).from.value_or(span.start);
    request.to = std::get<ResolvedRange>(range).to.value_or(span.end);
    if (const std::string empty = NothingToPlot(history, request, settings.from || settings.to);
        !empty.empty()) {
        std::cerr << "telvix-cli plot: " << empty << '\n';
        return kExitFailure;
    }
    if (const std::string error = trendview::WriteTrendPlotFile(history, request, settings.out);
        !error.empty()) {
        std::cerr << "telvix-cli plot: " << error << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace telvix::cli
