// Sessions recorded by telvix-cli monitor from telvix-sim, and read back by decode, export and
// info, all as processes.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/LiveCli.h"
#include "tests/cli/MonitorOutput.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/SimulatorProcess.h"
#include "tests/process-support/TextLines.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

struct SessionSimulator : SimulatorProcess {
    explicit SessionSimulator(std::vector<std::string> options)
        : SimulatorProcess(TELVIX_SIM, std::move(options)) {}
};

class SessionCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvix-session-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }

    std::string TempFile(const std::string& name) const { return (m_directory / name).string(); }

    // Reads printed lines until `count` events of `kind` came; false when the output ended.
    static bool ReadEvents(ChildProcess& monitor, const std::string& kind, int count) {
        for (int seen = 0; seen < count;) {
            const std::optional<std::string> line = monitor.ReadLine(kPatience);
            if (!line) {
                return false;
            }
            seen += line->find("\"event\":\"" + kind + "\"") != std::string::npos ? 1 : 0;
        }
        return true;
    }

    fs::path m_directory;
};

std::string TimeOf(const std::string& line) {
    return Json::parse(line)["time"].get<std::string>();
}

std::map<std::string, std::string> InfoFields(const std::string& output) {
    std::map<std::string, std::string> fields;
    for (const std::string& line : Lines(output)) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return fields;
}

TEST_F(SessionCliTest, MonitorSessionDecodesToTheEventsItPrintedWithTheirTimes) {
    SessionSimulator sim({"--rate", "20", "--corrupt", "4", "--garbage"});
    ASSERT_FALSE(sim.Device().empty());
    const std::string path = TempFile("drive.telvix");
    ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), "--session", path}));
    ASSERT_TRUE(ReadEvents(monitor, "crc_error", 2)) << monitor.Errors();
    ASSERT_TRUE(ReadEvents(monitor, "frame", 4)) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
    EXPECT_EQ(monitor.Errors(), "");

    const std::vector<std::string> printed = Lines(monitor.Output());
    ASSERT_GE(printed.size(), 6u);
    for (const std::string& line : printed) {
        ASSERT_TRUE(line.starts_with("{\"time\":\"20")) << line;
    }
    const Finished decoded = RunToEnd(Cli({"decode", path}));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    EXPECT_EQ(decoded.output, ReceptionEvents(monitor.Output()));

    const Finished info = RunToEnd(Cli({"info", path}));
    ASSERT_EQ(info.status, 0) << info.errors;
    std::map<std::string, int> kinds;
    for (const std::string& line : printed) {
        ++kinds[Json::parse(line)["event"].get<std::string>()];
    }
    const std::map<std::string, std::string> fields = InfoFields(info.output);
    EXPECT_EQ(fields.at("frames"), std::to_string(kinds["frame"]));
    EXPECT_EQ(fields.at("crc_errors"), std::to_string(kinds["crc_error"]));
    EXPECT_EQ(fields.at("replies"), "0");
    EXPECT_EQ(fields.at("port"), sim.Device());
    EXPECT_EQ(fields.at("format_version"), "2");
    EXPECT_EQ(fields.at("first_utc").substr(0, 4), TimeOf(printed.front()).substr(0, 4));
}

// A time range exports the events inside it, in both formats, with their whole state.
TEST_F(SessionCliTest, ExportWritesTheEventsOfATimeRange) {
    SessionSimulator sim({"--rate", "30", "--corrupt", "3"});
    const std::string path = TempFile("range.telvix");
    ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), "--session", path}));
    ASSERT_TRUE(ReadEvents(monitor, "frame", 10)) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
    const std::vector<std::string> printed = Lines(ReceptionEvents(monitor.Output()));
    ASSERT_GE(printed.size(), 10u);

    const std::string from = TimeOf(printed[3]);
    const std::string to = TimeOf(printed[7]);
    std::string expected;
    for (const std::string& line : printed) {
        if (TimeOf(line) >= from && TimeOf(line) <= to) {
            expected += line + "\n";
        }
    }
    const Finished jsonl = RunToEnd(Cli({"export", path, "--from", from, "--to", to}));
    ASSERT_EQ(jsonl.status, 0) << jsonl.errors;
    EXPECT_EQ(jsonl.output, expected);

    const Finished csv =
        RunToEnd(Cli({"export", path, "--format", "csv", "--from", from, "--to", to}));
    ASSERT_EQ(csv.status, 0) << csv.errors;
    const std::vector<std::string> rows = Lines(csv.output);
    ASSERT_EQ(rows.size(), Lines(expected).size() + 1);
    EXPECT_TRUE(rows[0].starts_with("time,event,text,log,")) << rows[0];
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Json event = Json::parse(Lines(expected)[i - 1]);
        EXPECT_TRUE(rows[i].starts_with(event["time"].get<std::string>() + "," +
                                        event["event"].get<std::string>() + ","))
            << rows[i];
    }

    const Finished all = RunToEnd(Cli({"export", path}));
    EXPECT_EQ(all.output, ReceptionEvents(monitor.Output()));
    const Finished bad = RunToEnd(Cli({"export", path, "--from", "yesterday"}));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("'--from' needs a UTC time"), std::string::npos) << bad.errors;
    EXPECT_NE(bad.errors.find("not 'yesterday'"), std::string::npos) << bad.errors;

    // A session plots on its recorded times, as a raw capture does on a second a frame.
    const std::string svg = TempFile("range.svg");
    const Finished plot = RunToEnd({"env", "QT_QPA_PLATFORM=offscreen", TELVIX_CLI, "plot", path,
                                    "--field", "speed", "--out", svg});
    ASSERT_EQ(plot.status, 0) << plot.errors;
    std::ifstream drawn(svg);
    const std::string picture{std::istreambuf_iterator<char>(drawn), {}};
    EXPECT_NE(picture.find("Speed [km/h]"), std::string::npos);

    // Output that cannot be written is an error, told as every command tells it.
    for (const char* command : {"decode", "export", "info"}) {
        const Finished full = RunToEnd(
            {"/bin/sh", "-c",
             std::string("exec '") + TELVIX_CLI + "' " + command + " '" + path + "' > /dev/full"});
        EXPECT_EQ(full.status, 1) << command;
        EXPECT_EQ(full.errors, "telvix-cli: cannot write the output: No space left on device\n")
            << command;
    }
}

// The commit timer runs every 200 ms on the monitor's own loop: what a kill -9 loses is the
// events of the last period or so, never the file.
TEST_F(SessionCliTest, KillDuringRecordingLeavesAFileThatOpens) {
    SessionSimulator sim({"--rate", "50"});
    const std::string path = TempFile("killed.telvix");
    ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), "--session", path}));
    ASSERT_TRUE(ReadEvents(monitor, "frame", 40)) << monitor.Errors();
    monitor.Signal(SIGKILL);
    monitor.WaitForExit(kPatience);
    const std::vector<std::string> printed = Lines(ReceptionEvents(monitor.Output()));

    const Finished decoded = RunToEnd(Cli({"decode", path}));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    const std::vector<std::string> kept = Lines(decoded.output);
    ASSERT_FALSE(kept.empty());
    ASSERT_LE(kept.size(), printed.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i], printed[i]) << "line " << i;
    }
    if (kept.size() < printed.size()) {
        // Times of the same session, so comparing them judges nothing of this machine's speed.
        const auto millis = [](const std::string& time) {
            return std::stoi(time.substr(17, 2)) * 1000 + std::stoi(time.substr(20, 3));
        };
        const int lost = millis(TimeOf(printed.back())) - millis(TimeOf(printed[kept.size()]));
        EXPECT_LE((lost + 60000) % 60000, 200 + 50) << "events lost over " << lost << " ms";
    }
}

// A file size limit (with SIGXFSZ ignored, writes past it fail with EFBIG, as on a full disk)
// stops the recording with a message; the monitor prints on and the file keeps what it had.
// 256 KiB: the file itself must reach it (its log is emptied at every commit), a few seconds.
TEST_F(SessionCliTest, AWriteFailureStopsTheRecordingWhileTheMonitorRunsOn) {
    SessionSimulator sim({"--rate", "100"});
    const std::string path = TempFile("full.telvix");
    const std::string command = std::string("trap '' XFSZ; ulimit -f 512; exec '") + TELVIX_CLI +
                                "' monitor --port '" + sim.Device() + "' --session '" + path + "'";
    ChildProcess monitor({"/bin/sh", "-c", command});
    int frames = 0;
    while (monitor.Errors().find("session recording stopped") == std::string::npos) {
        ASSERT_TRUE(ReadEvents(monitor, "frame", 1)) << monitor.Errors();
        ASSERT_LT(++frames, 20000) << "the recording never failed";
    }
    EXPECT_NE(monitor.Errors().find("cannot write '" + path + "': File too large"),
              std::string::npos)
        << monitor.Errors();
    ASSERT_TRUE(ReadEvents(monitor, "frame", 20)) << "the monitor stopped: " << monitor.Errors();
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.WaitForExit(kPatience), 1);

    const Finished info = RunToEnd(Cli({"info", path}));
    ASSERT_EQ(info.status, 0) << info.errors;
    EXPECT_GT(std::stoi(InfoFields(info.output).at("frames")), 0);
}

// A bounded session keeps its newest part, says in its metadata what went, and still decodes.
TEST_F(SessionCliTest, MaxSizeKeepsTheNewestPartOfTheSession) {
    SessionSimulator sim({"--rate", "60"});
    const std::string path = TempFile("bounded.telvix");
    ChildProcess monitor(
        Cli({"monitor", "--port", sim.Device(), "--session", path, "--max-size", "200k"}));
    ASSERT_TRUE(ReadEvents(monitor, "frame", 150)) << monitor.Errors();
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
    const std::vector<std::string> printed = Lines(ReceptionEvents(monitor.Output()));

    EXPECT_LE(fs::file_size(path), 200u * 1024);
    const Finished info = RunToEnd(Cli({"info", path}));
    ASSERT_EQ(info.status, 0) << info.errors;
    const std::map<std::string, std::string> fields = InfoFields(info.output);
    ASSERT_TRUE(fields.contains("dropped_chunks")) << info.output;
    EXPECT_GT(std::stoi(fields.at("dropped_chunks")), 0);
    EXPECT_GT(std::stoi(fields.at("dropped_bytes")), 0);
    EXPECT_LT(std::stoul(fields.at("frames")), printed.size());

    const Finished decoded = RunToEnd(Cli({"decode", path}));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    const std::vector<std::string> kept = Lines(decoded.output);
    ASSERT_GE(kept.size(), 2u);
    // The last event is the same; the first may differ, decoded without what came before.
    EXPECT_EQ(kept.back(), printed.back());
}

TEST_F(SessionCliTest, FilesThatAreNoSessionAreRefusedByName) {
    const std::string other = TempFile("contacts.telvix");
    ASSERT_EQ(RunToEnd({"sqlite3", other, "CREATE TABLE contacts(name TEXT);"}).status, 0);
    const std::string text = TempFile("notes.telvix");
    ASSERT_EQ(RunToEnd({"/bin/sh", "-c", "echo notes > '" + text + "'"}).status, 0);
    for (const char* command : {"decode", "info", "export"}) {
        const Finished run = RunToEnd(Cli({command, other}));
        EXPECT_EQ(run.status, 2) << command;
        EXPECT_NE(run.errors.find("'" + other + "': not a Telvix session"), std::string::npos)
            << run.errors;
    }
    // A session that cannot be created ends the monitor before it opens the port.
    const std::string nowhere = TempFile("no-folder/drive.telvix");
    const Finished monitor =
        RunToEnd(Cli({"monitor", "--port", "/dev/null", "--session", nowhere}));
    EXPECT_EQ(monitor.status, 2);
    EXPECT_TRUE(monitor.errors.starts_with("telvix-cli monitor: cannot write '" + nowhere + "': "))
        << monitor.errors;
    // Not SQLite at all: decode reads it as a raw capture, the session commands refuse it.
    EXPECT_EQ(RunToEnd(Cli({"decode", text})).status, 0);
    EXPECT_EQ(RunToEnd(Cli({"info", text})).status, 2);
}

}  // namespace
}  // namespace telvix::test
