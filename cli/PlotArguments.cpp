/*
 * Declares the plot command and the readers that check its values while the command line is
 * parsed. A reader stores an accepted value straight into the settings and returns an empty
 * string, or returns a description of what it expected. The settings must therefore outlive the
 * parsing.
 */
#include "cli/PlotArguments.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "args/Readers.h"
#include "cli/TimeRangeOptions.h"
#include "trend/TrendSeries.h"

namespace telvix::cli {

namespace {

std::string SeriesNames() {
    std::string names;
    for (const trend::TrendSeriesInfo& info : trend::kTrendSeriesInfo) {
        names += names.empty() ? "" : ", ";
        names += info.name;
    }
    return names;
}

// One or more series names, separated by commas.
args::Reader SeriesReader(std::vector<std::string>& target) {
    // Takes "speed,tacho" as "speed", then "tacho", and ends when no comma is left. Names are
    // appended as they are recognised, so those before an unknown one are already in the target
    // when the text is refused. Repeating the option adds to the same list, and a name given twice
    // is kept twice.
    return [&target](const std::string& text) -> std::string {
        std::string_view rest = text;
        while (true) {
            const std::size_t comma = rest.find(',');
            // With no comma left, find gives npos and substr takes the whole rest.
            const std::string_view name = rest.substr(0, comma);
            if (!trend::FindTrendSeries(name)) {
                return "one of " + SeriesNames();
            }
            target.emplace_back(name);
            if (comma == std::string_view::npos) {
                return {};
            }
            rest.remove_prefix(comma + 1);
        }
    };
}

args::Reader ImageNameReader(std::string& target) {
    return [&target](const std::string& text) -> std::string {
        const auto endsWith = [&text](std::string_view ending) {
            // Strictly longer, so ".png" alone is no file name; the test also keeps the backward
            // comparison within the text.
            return text.size() > ending.size() &&
                   std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
                       // Only the text's character is lowered, so "Chart.PNG" passes but the
                       // endings passed in must be lower case.
                       return a == std::tolower(static_cast<unsigned char>(b));
                   });
        };
        if (!endsWith(".png") && !endsWith(".svg")) {
            return "a file name ending in .png or .svg";
        }
        target = text;
        return {};
    };
}

// The series are written out by hand here, while SeriesNames reads them from the table: a series
// added there must be added to this text too.
constexpr const char* kPlotFooter =
    R"(Draws the series of a recording over time as the Trends window does, without a display:
a line per series, an axis per unit, gaps where a value was malformed or missing.
A session plots on its recorded times; a raw capture carries none: its events are taken one
second apart, the module's pace.
Series: tacho, speed, fuel_consumption, fuel_level_percent, fuel_level_litres, life_time,
mileage, temperature, axle1_weight ... axle5_weight, adblue_level_percent,
adblue_level_litres, harvest_time, harvested_area, efficiency, grain_amount, grain_moisture,
crc_errors_per_minute. Without --field, every series that holds a number is drawn.)";

}  // namespace

args::Command& AddPlot(args::Command& program, PlotSettings& settings) {
    args::Command& plot =
        program.AddCommand("plot", "Draw series of a recording over time into a PNG or SVG file");
    plot.AddOperand("FILE", "Recording to read (a session or a raw capture)",
                    args::Text(settings.file), args::Use::Required);
    plot.AddOption("--field", "NAME", "Series to draw (repeat, or separate by commas)",
                   SeriesReader(settings.series), args::Use::Repeatable);
    plot.AddOption("--out", "FILE", "Image to write: a name ending in .png or .svg",
                   ImageNameReader(settings.out), args::Use::Required);
    AddTimeRangeOptions(plot, settings.from, settings.to);
    plot.SetFooter(std::string(kPlotFooter) + "\n" + kTimeRangeFooter);
    return plot;
}

}  // namespace telvix::cli
