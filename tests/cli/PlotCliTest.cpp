// telvix-cli plot as a process: draws a capture's series into PNG and SVG files without any
// display, and refuses unusable command lines and inputs with the documented statuses.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "tests/process-support/ChildProcess.h"
#include "trendview/TrendPlotLayout.h"

namespace {

using telvix::test::Finished;
using telvix::test::RunToEnd;

// The process id keeps test processes that run side by side from writing to the same file. Within
// one process the same name gives the same path, so each WriteCapture() call rewrites one
// drive.bin with the same bytes.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "telvix-plot-" + std::to_string(::getpid()) + "-" + name;
}

// Two minutes of a drive at one frame a second: speed climbs, every tenth speed malformed,
// the fuel level switches from % to l halfway.
std::string WriteCapture() {
    std::string bytes;
    for (int i = 0; i < 120; ++i) {
        // Frame 0 reads "S000000 J100 G050.0 ", frame 5 "S000000 J0x0 G052.5 " and frame 60
        // "S000000 J160 R080.0 ". The numbers run from 100 to 219 and "0x0" is as long, so a
        // malformed speed spoils only its own field and not the layout of the frame. The temporary
        // string behind c_str() lives until the snprintf call has ended.
        char text[64];
        std::snprintf(text, sizeof text, "S000000 J%s %c%05.1f ",
                      i % 10 == 5 ? "0x0" : (std::to_string(100 + i).substr(0, 3)).c_str(),
                      i < 60 ? 'G' : 'R', 50.0 + i * 0.5);
        bytes += telvix::core::EncodeTelemetryFrame(text);
    }
    const std::string path = TempPath("drive.bin");
    // The unnamed stream is closed at the end of this statement, so the capture is complete on
    // disk before a child process is given its path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened gives an empty string, so a search for expected text in it fails
// rather than passes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs the tool with no display at all, no desktop session (no runtime directory) and a
// platform asked for that would need one: it must draw off screen regardless, quietly.
Finished PlotWithoutDisplay(std::vector<std::string> arguments) {
    // env takes its -u options first, then the assignment, then the program to run. What follows
    // "plot" is left to the tool, so the test's arguments have to be appended at the end.
    std::vector<std::string> argv{"env",
                                  "-u",
                                  "DISPLAY",
                                  "-u",
                                  "WAYLAND_DISPLAY",
                                  "-u",
                                  "XDG_RUNTIME_DIR",
                                  "QT_QPA_PLATFORM=xcb",
                                  TELVIX_CLI,
                                  "plot"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunToEnd(argv);
}

// Counts the pixels whose red, green and blue differences add up to less than 24: differences of
// 8, 8 and 7 still match, 8, 8 and 8 do not. That allows for slight rounding of a colour but
// leaves out line edges blended far into the background.
int PixelsOf(const QImage& image, QColor color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                                 std::abs(pixel.blue() - color.blue()) <
                             24
                         ? 1
                         : 0;
        }
    }
    return count;
}

TEST(PlotCliTest, DrawsTheChosenSeriesIntoAPngWithoutADisplay) {
    const std::string capture = WriteCapture();
    const std::string png = TempPath("plot.png");
    const Finished run = PlotWithoutDisplay(
        {capture, "--field", "speed", "--field", "fuel_level_litres", "--out", png});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const QImage image(QString::fromStdString(png));
    // QImage is null when the file is missing or cannot be decoded; the size and pixel checks
    // below need a loaded image.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1280, 720));
    // Both lines are there in their colours; a series not asked for is not.
    EXPECT_GT(PixelsOf(image, telvix::trendview::SeriesColor(telvix::trend::TrendSeries::Speed)),
              500);
    // Litres come only from frame 60 on, so this line spans about half the time of the speed line
    // and has a lower bound to pass.
    EXPECT_GT(PixelsOf(image,
                       telvix::trendview::SeriesColor(telvix::trend::TrendSeries::FuelLevelLitres)),
              300);
    // The capture does hold percent values in its first minute, so a count of zero shows that the
    // choice of fields kept them out.
    EXPECT_EQ(PixelsOf(image, telvix::trendview::SeriesColor(
                                  telvix::trend::TrendSeries::FuelLevelPercent)),
              0);
}

TEST(PlotCliTest, DrawsAnSvgOfTheRangeWithAnAxisPerUnit) {
    const std::string capture = WriteCapture();
    const std::string svg = TempPath("plot.svg");
    // Here one --field carries both names with a comma, where the PNG test repeats the option. The
    // times are written in both forms too: "0:30" is 30 s and "90" is 90 s, which the axis shows
    // as 0:00:30 and 0:01:30.
    const Finished run = PlotWithoutDisplay({capture, "--field", "speed,fuel_level_percent",
                                             "--from", "0:30", "--to", "90", "--out", svg});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const std::string content = ReadFile(svg);
    EXPECT_NE(content.find("<svg"), std::string::npos);
    for (const char* text : {"Speed [km/h]", "Fuel Level [%]", "km/h", "0:00:30", "0:01:30"}) {
        EXPECT_NE(content.find(text), std::string::npos) << text;
    }
    // Litre values exist from 60 s on, inside the plotted range, so their label is missing only
    // because the series was not asked for.
    EXPECT_EQ(content.find("Fuel Level [l]"), std::string::npos);
}

struct RefusalCase {
    const char* what;
    std::vector<std::string> arguments;  // "CAPTURE" stands for the capture's path
    int status;
    // A fragment to be found in the error output. Where it ends in a newline it also pins that
    // nothing follows on that line, such as a further series name.
    const char* message;
};

TEST(PlotCliTest, RefusesWhatItCannotUse) {
    const std::string capture = WriteCapture();
    const std::string empty = TempPath("empty.bin");
    std::ofstream(empty, std::ios::binary) << "no frames here";
    // Status 2 goes with arguments or a capture that cannot be used, status 1 with an image that
    // cannot be written or chosen series that have no values. "1:75" is refused because its
    // seconds run past 59.
    const std::vector<RefusalCase> cases{
        {"unknown series", {"CAPTURE", "--field", "rpm", "--out", "x.png"}, 2, "--field"},
        {"image of another kind", {"CAPTURE", "--out", "x.jpg"}, 2, ".png or .svg"},
        {"no output", {"CAPTURE"}, 2, "--out"},
        {"bad time", {"CAPTURE", "--from", "1:75", "--out", "x.png"}, 2, "--from"},
        {"missing capture", {"/nonexistent/drive.bin", "--out", "x.png"}, 2, "cannot read"},
        {"nothing to plot", {empty, "--out", "x.png"}, 2, "no telemetry frame"},
        {"range the wrong way",
         {"CAPTURE", "--from", "60", "--to", "30", "--out", "x.png"},
         2,
         "ends before"},
        {"unwritable image", {"CAPTURE", "--out", "/nonexistent/dir/x.png"}, 1, "cannot write"},
        {"a series without values",
         {"CAPTURE", "--field", "harvest_time", "--out", "x.png"},
         1,
         "telvix-cli plot: there is nothing to plot: harvest_time has no value\n"},
        {"series without values in the range",
         {"CAPTURE", "--field", "harvest_time,grain_amount", "--to", "30", "--out", "x.png"},
         1,
         "there is nothing to plot: harvest_time, grain_amount have no value in the range\n"},
    };
    for (const RefusalCase& c : cases) {
        // The table is const, so the placeholder is replaced in a copy. Only an argument that
        // equals "CAPTURE" as a whole is changed; the paths of the missing and the empty capture
        // pass through as they are.
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments) {
            argument = argument == "CAPTURE" ? capture : argument;
        }
        const Finished run = PlotWithoutDisplay(arguments);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    }
}

}  // namespace
