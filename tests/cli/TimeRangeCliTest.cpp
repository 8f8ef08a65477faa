// export and plot read their --from and --to alike and refuse a range they cannot use with
// status 2 and a sentence that says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "encode/UtcTime.h"
#include "session/SessionWriter.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix {
namespace {

using namespace std::chrono_literals;
using test::Finished;
using test::RunToEnd;

constexpr int kFrames = 25;  // one a second: 24 s from the first to the last

// The process id keeps test processes running at the same time from sharing files. Within one
// process the same name gives the same path.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "telvix-range-" + std::to_string(::getpid()) + "-" + name;
}

// The number runs from 100 to 124 over the recording, so each second has its own frame and the
// text keeps its width. It takes 13 characters and the terminator, well inside the buffer.
std::string Frame(int second) {
    char text[32];
    std::snprintf(text, sizeof text, "S000000 J%03d ", 100 + second);
    return core::EncodeTelemetryFrame(text);
}

// A capture is the frames' bytes end to end with no times stored. The 24 s that the refusals name
// come from counting 25 frames one second apart.
std::string WriteCapture() {
    std::string bytes;
    for (int i = 0; i < kFrames; ++i) {
        bytes += Frame(i);
    }
    const std::string path = TempPath("drive.bin");
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a child process opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Each frame becomes one received chunk with both a running time and a UTC time. Chunk 0 is at
// 13:40:05 and chunk 24 at 13:40:29, the two ends quoted in the refusal for "25s". EXPECT is used
// because ASSERT cannot return from a function that yields a value.
std::string WriteSession() {
    const std::string path = TempPath("drive.telvix");
    // Removes a leftover file of the same name, so that the line counts rest on this recording
    // alone.
    std::remove(path.c_str());
    const std::chrono::nanoseconds start = *encode::ParseUtcTime("2026-12-15T13:40:05Z");
    session::SessionWriter writer;
    EXPECT_TRUE(writer.Create(path, {}));
    for (int i = 0; i < kFrames; ++i) {
        const std::string frame = Frame(i);
        writer.AddChunk({std::chrono::seconds(i), start + std::chrono::seconds(i),
                         session::Direction::Received,
                         std::vector<std::uint8_t>(frame.begin(), frame.end())});
    }
    EXPECT_TRUE(writer.Close());
    return path;
}

// Counts line ends, so a last line without one would not be counted.
std::size_t LineCount(const std::string& text) {
    std::size_t lines = 0;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// For a run with status 0 the said field is not looked at, and lines is compared for export only,
// so plot rows leave it at zero.
struct RangeRun {
    const char* what;
    std::vector<std::string> arguments;  // "SESSION", "CAPTURE" and "IMAGE" stand for paths
    int status;
    const char* said;       // a part of the error, or nothing when it succeeds
    std::size_t lines = 0;  // of a successful export
};

TEST(TimeRangeCliTest, ExportAndPlotReadTimesAlikeAndRefuseUnusableRanges) {
    const std::string session = WriteSession();
    const std::string capture = WriteCapture();
    const std::string image = TempPath("plot.svg");
    // The line counts follow from one event a second and bounds that include both ends: 0:10 to
    // 0:12 gives the events at 10, 11 and 12 s, so 3, and --to 0:00:01.5 gives those at 0 and 1 s,
    // so 2.
    const RangeRun runs[] = {
        {"export M:SS", {"export", "SESSION", "--from", "0:10", "--to", "0:12"}, 0, "", 3},
        {"export plain seconds", {"export", "SESSION", "--from", "10", "--to", "12s"}, 0, "", 3},
        {"export H:MM:SS", {"export", "SESSION", "--to", "0:00:01.5"}, 0, "", 2},
        {"plot seconds with s",
         {"plot", "CAPTURE", "--from", "10s", "--to", "20s", "--out", "IMAGE"},
         0,
         ""},
        {"plot a session's time of day",
         {"plot", "SESSION", "--from", "2026-12-15T13:40:10Z", "--out", "IMAGE"},
         0,
         ""},
        {"export reversed",
         {"export", "SESSION", "--from", "20s", "--to", "10s"},
         2,
         "telvix-cli export: the range ends before it starts (--from 20s, --to 10s)\n"},
        {"plot reversed",
         {"plot", "CAPTURE", "--from", "1:00", "--to", "30", "--out", "IMAGE"},
         2,
         "telvix-cli plot: the range ends before it starts (--from 1:00, --to 30)\n"},
        {"plot past the end",
         {"plot", "CAPTURE", "--from", "1000", "--out", "IMAGE"},
         2,
         "telvix-cli plot: --from 1000 is after the end of the capture, which lasts 24.000 s\n"},
        {"export past the end",
         {"export", "SESSION", "--from", "25s"},
         2,
         "telvix-cli export: --from 25s is after the end of the session, which lasts 24.000 s "
         "(2026-12-15T13:40:05.000Z to 2026-12-15T13:40:29.000Z)\n"},
        {"export before the start",
         {"export", "SESSION", "--to", "2026-12-15T13:40:04Z"},
         2,
         "is before the start of the session"},
        {"plot an empty range",
         {"plot", "CAPTURE", "--from", "24", "--out", "IMAGE"},
         2,
         "the range is empty"},
        {"plot a time of day on a capture",
         {"plot", "CAPTURE", "--to", "2026-12-15T13:40:04Z", "--out", "IMAGE"},
         2,
         "is a time of day, which a raw capture does not carry"},
        {"export a bad time",
         {"export", "SESSION", "--from", "yesterday"},
         2,
         "telvix-cli export: '--from' needs a UTC time (2026-12-15T13:40:05Z), seconds from the "
         "start (90 or 90s), M:SS or H:MM:SS, not 'yesterday' (see telvix-cli export --help)\n"},
        {"plot a bad time",
         {"plot", "CAPTURE", "--to", "1:75", "--out", "IMAGE"},
         2,
         "telvix-cli plot: '--to' needs a UTC time"},
    };
    for (const RangeRun& run : runs) {
        // The offscreen platform lets the Qt side of plot run without a display. Export gets the
        // same environment, so one loop serves both.
        std::vector<std::string> argv{"env", "QT_QPA_PLATFORM=offscreen", TELVIX_CLI};
        for (const std::string& argument : run.arguments) {
            // Only an argument that equals a placeholder in full is replaced; options and times
            // pass through unchanged.
            argv.push_back(argument == "SESSION"   ? session
                           : argument == "CAPTURE" ? capture
                           : argument == "IMAGE"   ? image
                                                   : argument);
        }
        const Finished done = RunToEnd(argv);
        EXPECT_EQ(done.status, run.status) << run.what << ": " << done.errors;
        if (run.status != 0) {
            // A refused range must leave standard output empty, so nothing partial reaches a pipe.
            // The message is searched for a part because some rows give only its telling words.
            EXPECT_EQ(done.output, "") << run.what;
            EXPECT_NE(done.errors.find(run.said), std::string::npos)
                << run.what << ": " << done.errors;
        } else if (run.arguments.front() == "export") {
            EXPECT_EQ(LineCount(done.output), run.lines) << run.what << ": " << done.output;
        }
    }
}

}  // namespace
}  // namespace telvix
