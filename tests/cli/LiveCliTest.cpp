// telvix-cli's live modes as processes against telvix-sim on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "serial/discovery/SortedPortList.h"
#include "serial/discovery/UdevPortNameSource.h"
#include "tests/cli/LiveCli.h"
#include "tests/cli/MonitorOutput.h"
#include "tests/process-support/ChildProcess.h"
#include "tests/process-support/SimulatorProcess.h"
#include "tests/process-support/TextLines.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Runs the command-line tool as a child process, for the most part against a simulated module on a
// pseudo-terminal, and checks its exit status, error text and output. The monitor tests read
// events until enough have come, end the process by a signal or a failure, and in most cases
// decode the recorded capture to compare it with what was printed. The send tests compare the
// reply and the text made from it. Each fixture test gets its own temporary folder, removed
// afterwards; the usage and port listing tests need neither folder nor simulator.
class LiveCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over
        // the six X characters in place.
        char pattern[] = "/tmp/telvix-cli-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    void TearDown() override { fs::remove_all(m_directory); }

    std::string TempFile(const std::string& name) const { return (m_directory / name).string(); }

    // Reads the monitor's output until `count` lines of the given event kind were printed.
    static bool ReadEvents(ChildProcess& monitor, const std::string& kind, int count) {
        // Lines are consumed, so a second call counts only from where the first one stopped;
        // events of another kind passed on the way are not seen again.
        int seen = 0;
        while (seen < count) {
            const std::optional<std::string> line = monitor.ReadLine(kPatience);
            if (!line) {
                return false;
            }
            // JSON lines carry the kind as a key and value, CSV rows as their first column. The
            // CSV header begins with "event,", so it does not count as a frame or a CRC error.
            if (line->find("\"event\":\"" + kind + "\"") != std::string::npos ||
                line->starts_with(kind + ",")) {
                ++seen;
            }
        }
        return true;
    }

    fs::path m_directory;
};

// The capture a live monitor recorded decodes offline into exactly the events it printed.
TEST_F(LiveCliTest, MonitorRecordsACaptureThatDecodesToTheEventsItPrinted) {
    Simulator sim({"--rate", "20", "--corrupt", "4", "--garbage", "--harvester"});
    ASSERT_FALSE(sim.Device().empty());
    const std::string capture = TempFile("capture.bin");
    ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), "--record", capture}));
    ASSERT_TRUE(ReadEvents(monitor, "crc_error", 2)) << monitor.Errors();
    ASSERT_TRUE(ReadEvents(monitor, "frame", 2)) << monitor.Errors();

    // The capture is decoded only after the process has ended, so that nothing is still being
    // written to it.
    monitor.Signal(SIGTERM);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();
    EXPECT_EQ(monitor.Errors(), "");

    const Finished decoded = RunToEnd(Cli({"decode", capture}));
    ASSERT_EQ(decoded.status, 0) << decoded.errors;
    // The link event was printed by the monitor but is not among the received bytes, so decoding
    // cannot give it back; ReceptionEvents leaves the events that can be compared.
    EXPECT_EQ(decoded.output, ReceptionEvents(monitor.Output()));
    EXPECT_EQ(Lines(monitor.Output())[0], R"({"event":"link","state":"connected","port":")" +
                                              sim.Device() + R"(","detail":")" + sim.Device() +
                                              R"("})");
    // Two CRC errors and two frames after them, at the least.
    EXPECT_GE(Lines(monitor.Output()).size(), 4u);
}

// The same events are compared in two formats: the CSV rows the live monitor printed and the JSON
// lines decoded from its capture. SIGINT has to end the monitor with status 0, as SIGTERM does.
TEST_F(LiveCliTest, MonitorWritesCsvRowsOfTheSameEventsAndEndsOnCtrlC) {
    Simulator sim({"--rate", "20", "--corrupt", "3"});
    const std::string capture = TempFile("capture.bin");
    ChildProcess monitor(
        Cli({"monitor", "--port", sim.Device(), "--format", "csv", "--record", capture}));
    ASSERT_TRUE(ReadEvents(monitor, "crc_error", 1)) << monitor.Errors();
    ASSERT_TRUE(ReadEvents(monitor, "frame", 1)) << monitor.Errors();
    monitor.Signal(SIGINT);
    ASSERT_EQ(monitor.WaitForExit(kPatience), 0) << monitor.Errors();

    const Finished decoded = RunToEnd(Cli({"decode", capture}));
    ASSERT_EQ(decoded.status, 0);
    std::vector<std::string> rows = Lines(monitor.Output());
    // The header and the connection row at the least, since rows[1] is read below.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[1].starts_with("link,")) << rows[1];
    // The link columns are the last of a row, so the state, port and detail close it; for this
    // port the detail is the device path again.
    EXPECT_TRUE(rows[1].ends_with(",connected," + sim.Device() + "," + sim.Device())) << rows[1];
    // Link rows go before the rows are matched by index, because the decoded capture has no
    // counterpart for them.
    std::erase_if(rows, IsLinkEvent);
    const std::vector<std::string> events = Lines(decoded.output);
    // The header is the one extra row: three decoded events need four rows, and event i is
    // compared with row i + 1.
    ASSERT_EQ(rows.size(), events.size() + 1);
    ASSERT_TRUE(rows[0].starts_with("event,text,log,crc_errors,")) << rows[0];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Json event = Json::parse(events[i]);
        const std::string& row = rows[i + 1];
        EXPECT_TRUE(row.starts_with(event["event"].get<std::string>() + ",")) << row;
        if (event["event"] == "frame") {
            EXPECT_NE(row.find("," + event["text"].get<std::string>() + ","), std::string::npos);
            const std::string speed = event["state"]["fields"]["speed"]["text"];
            EXPECT_NE(row.find("," + speed + ","), std::string::npos);
        } else {
            // A CRC error has no text and no log, so both columns are empty. The name's 9
            // characters and 3 commas make 12, which is where the error count starts in the next
            // check.
            EXPECT_TRUE(row.starts_with("crc_error,,,")) << row;
            EXPECT_TRUE(row.substr(12).starts_with(std::to_string(event["crc_errors"].get<int>())));
        }
    }
}

TEST_F(LiveCliTest, MonitorEndsWithThePortAndTheReasonWhenTheModuleGoesAway) {
    Simulator sim({"--rate", "20"});
    const std::string capture = TempFile("capture.bin");
    ChildProcess monitor(Cli({"monitor", "--port", sim.Device(), "--record", capture}));
    ASSERT_TRUE(ReadEvents(monitor, "frame", 2)) << monitor.Errors();
    // The end of the simulator closes its side of the pseudo-terminal, which the monitor meets as
    // a lost device while reading.
    sim.Kill();

    // A port lost while monitoring gives status 3, apart from the 1 of a port that could not be
    // opened.
    EXPECT_EQ(monitor.WaitForExit(kPatience), 3);
    const std::string reason =
        "Reading of serial communication has problem. (The device has been disconnected)";
    EXPECT_EQ(monitor.Errors(), "telvix-cli monitor: " + sim.Device() + ": " + reason + "\n");
    // The loss is the last event, with the same reason.
    EXPECT_EQ(Lines(monitor.Output()).back(), R"({"event":"link","state":"lost","port":")" +
                                                  sim.Device() + R"(","detail":")" + reason +
                                                  R"("})");
    // What was printed before the failure is in the recording as well.
    const Finished decoded = RunToEnd(Cli({"decode", capture}));
    EXPECT_EQ(decoded.output, ReceptionEvents(monitor.Output()));
}

// Standard output on a full disk: the monitor ends and says so instead of running on, losing
// every event; what it recorded is kept. Its first event is the connection, so it ends there.
TEST_F(LiveCliTest, MonitorEndsWithStatus1WhenItsOutputCannotBeWritten) {
    Simulator sim({"--rate", "20"});
    const std::string capture = TempFile("capture.bin");
    // The shell is there for the redirection, and exec puts the monitor in its place, so the
    // status is the monitor's own. Every write to /dev/full fails with "No space left on device".
    const Finished run = RunToEnd({"/bin/sh", "-c",
                                   "exec '" + std::string(TELVIX_CLI) + "' monitor --port '" +
                                       sim.Device() + "' --record '" + capture + "' > /dev/full"},
                                  kPatience);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "telvix-cli: cannot write the output: No space left on device\n");
    EXPECT_TRUE(fs::is_regular_file(capture));
}

// The reader of the events went away: the monitor ends quietly, its recording closed whole.
TEST_F(LiveCliTest, MonitorEndsQuietlyWhenItsReaderGoesAway) {
    Simulator sim({"--rate", "20"});
    const std::string capture = TempFile("capture.bin");
    // Without pipefail the pipeline would report the status of head, which is 0, and hide how the
    // monitor ended. The option is why bash is named here instead of sh.
    const Finished run =
        RunToEnd({"/bin/bash", "-c",
                  "set -o pipefail; '" + std::string(TELVIX_CLI) + "' monitor --port '" +
                      sim.Device() + "' --record '" + capture + "' | head -n 2 > /dev/null"},
                 kPatience);
    // 128 plus 13, the number of SIGPIPE: the status a shell gives for a command ended by that
    // signal.
    EXPECT_EQ(run.status, 141);
    EXPECT_EQ(run.errors, "");
    // The recording holds at least the two frames whose events were read, whole.
    const Finished decoded = RunToEnd(Cli({"decode", capture}));
    EXPECT_EQ(decoded.status, 0) << decoded.errors;
    EXPECT_GE(std::count(decoded.output.begin(), decoded.output.end(), '\n'), 2)
        << fs::file_size(capture) << " bytes recorded";
}

// Both commands fail with status 1 and the same reason, each under its own name.
TEST_F(LiveCliTest, MonitorAndSendNameAPortThatCannotBeOpened) {
    const std::string missing = TempFile("no-such-port");
    for (const auto& arguments : {std::vector<std::string>{"monitor", "--port", missing},
                                  std::vector<std::string>{"send", "--port", missing, "reset"}}) {
        const Finished run = RunToEnd(Cli(arguments));
        EXPECT_EQ(run.status, 1) << arguments[0];
        EXPECT_EQ(run.errors, "telvix-cli " + arguments[0] + ": " + missing +
                                  ": Get configuration port has problem. (No such file or "
                                  "directory)\n");
    }
    // The port is missing here too, and the folder "none" was never made. Status 2 with the file's
    // error shows that the recording path is checked before the port is opened.
    const Finished unwritable =
        RunToEnd(Cli({"monitor", "--port", missing, "--record", TempFile("none/capture.bin")}));
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.errors.find("cannot write"), std::string::npos) << unwritable.errors;
}

// Four separate processes talk to one simulator, which keeps the program number between them, so
// their order matters: the second read returns 456 only because the write came before it. In the
// replies each digit has its own byte, 123 being 01 02 03.
TEST_F(LiveCliTest, SendWritesAProgramNumberThatReadProgramThenReturns) {
    Simulator sim({"--rate", "4", "--program", "123"});
    const Finished before = RunToEnd(Cli({"send", "--port", sim.Device(), "read-program"}));
    EXPECT_EQ(before.status, 0) << before.errors;
    EXPECT_EQ(before.output, "reply: B6 41 01 02 03 7D\nprogram: 123\n");

    const Finished write = RunToEnd(Cli({"send", "--port", sim.Device(), "write-program", "456"}));
    EXPECT_EQ(write.status, 0) << write.errors;
    EXPECT_EQ(write.output, "reply: B6 40 04 05 06 05\n");

    // Here the command stands before --port, so this run also covers the other argument order.
    const Finished after = RunToEnd(Cli({"send", "read-program", "--port", sim.Device()}));
    EXPECT_EQ(after.status, 0) << after.errors;
    EXPECT_EQ(after.output, "reply: B6 41 04 05 06 06\nprogram: 456\n");

    const Finished clear = RunToEnd(Cli({"send", "--port", sim.Device(), "clear-d"}));
    EXPECT_EQ(clear.status, 0) << clear.errors;
    EXPECT_EQ(clear.output, "reply: B6 40 0D 0D 0D 1D\n");
}

// Reads the module's output until a frame reports it asleep (event code 7).
bool WaitUntilAsleep(const std::string& device) {
    // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
    // keeps open and read from hanging on a silent line.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Matches, for example, "S000007 ": four hexadecimal digits, then the event code and the space
    // that ends the field.
    const std::regex asleep("S[0-9A-F]{4}07 ");
    // Collected over all reads, so that a report split between two chunks is still found.
    std::string received;
    // One step of the wait: it sleeps in poll for at most 100 ms, so the search and the time limit
    // get their turn even when nothing arrives.
    const auto readSome = [&] {
        pollfd entry{fd, POLLIN, 0};
        char chunk[256];
        if (poll(&entry, 1, 100) > 0) {
            const ssize_t count = read(fd, chunk, sizeof chunk);
            // read returns -1 on failure, which would become a huge length if cast; it appends
            // nothing instead.
            received.append(chunk, count > 0 ? static_cast<std::size_t>(count) : 0);
        }
    };
    const bool found =
        test::WaitFor([&] { return std::regex_search(received, asleep); }, kPatience, readSome);
    // Closed before the caller starts the tool: two readers of one terminal would take bytes from
    // each other.
    close(fd);
    return found;
}

// An asleep module ignores a command without the wake-up byte, so only a sender that saw the
// sleep report in the frames and sent the byte gets this reply.
TEST_F(LiveCliTest, SendWakesAModuleThatReportsItIsAsleep) {
    Simulator sim({"--rate", "4", "--sleep-after", "0.3", "--program", "789"});
    // The command must not start earlier, or it would find the module awake and the wake-up byte
    // would not be needed.
    ASSERT_TRUE(WaitUntilAsleep(sim.Device()));
    const Finished read = RunToEnd(Cli({"send", "-v", "--port", sim.Device(), "read-program"}));
    EXPECT_EQ(read.status, 0) << read.errors;
    EXPECT_EQ(read.output, "reply: B6 41 07 08 09 0F\nprogram: 789\n");
    // With -v the sent bytes go to the error output, in order: the wake-up byte with its delay,
    // then the command. Standard output keeps only the reply and the program number.
    EXPECT_EQ(read.errors, "00 5ms delay to wake the module\nB6 41 00 00 00 77\n");
}

// A line that stays silent: the command goes out as for an awake module, and nothing answers.
TEST_F(LiveCliTest, SendFailsWhenNoReplyComesWithinASecond) {
    // The test holds both ends itself instead of starting a simulator, so there is nobody to
    // answer.
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ttyname(slave);
    // Raw mode switches off echo and output translation, so the master end reads the command's
    // bytes as they were written.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    const Finished run = RunToEnd(Cli({"send", "--port", device, "clear-b"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(
        run.errors.find("telvix-cli send: " + device + ": no reply to clear-b within 1000 ms"),
        std::string::npos)
        << run.errors;

    // Room for far more than the six bytes expected, so that a wake-up byte or a repeated command
    // would show up in the comparison. The slave end stays open until after this read, which keeps
    // the terminal from hanging up when the tool closes its own descriptor.
    std::string sent(64, '\0');
    const ssize_t count = read(master, sent.data(), sent.size());
    sent.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    EXPECT_EQ(sent, "\xB6\x40\x0B\x0B\x0B\x17");
    close(slave);
    close(master);
}

// 120 has three digits, but its 0 lies outside 1 to 9. The number is refused as a usage error,
// status 2, not as a failed port or a missing reply, status 1.
TEST(CliUsage, RejectsABadProgramNumberWithStatus2) {
    const Finished run = RunToEnd(Cli({"send", "--port", "/dev/null", "write-program", "120"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors,
              "telvix-cli send write-program: 'NNN' needs three digits, each 1 to 9, not '120' "
              "(see telvix-cli send write-program --help)\n");
}

// The expected list is built in-process from the same discovery and sorting classes, so the test
// holds on a machine with no ports as well: the listing is then empty. The ports must stay the
// same between the scan and the two runs.
TEST(CliPorts, ListsWhatDiscoveryFindsSorted) {
    serial::UdevPortNameSource source;
    const serial::PortScan scan = source.ScanPorts();
    serial::SortedPortList expected;
    for (const std::string& name : scan.names) {
        expected.Add(name);
    }
    std::string listing;
    for (const std::string& name : expected.Entries()) {
        listing += name + "\n";
    }
    const Finished run = RunToEnd(Cli({"ports"}));
    // A scan that reports an error has to show up as status 1, while the names it did find are
    // still expected in the listing.
    EXPECT_EQ(run.status, scan.error == 0 ? 0 : 1) << run.errors;
    EXPECT_EQ(run.output, listing);

    // The long listing: the same ports in the same order, four tab-separated fields each.
    const Finished longRun = RunToEnd(Cli({"ports", "--long"}));
    EXPECT_EQ(longRun.status, run.status);
    std::string names;
    for (const std::string& line : Lines(longRun.output)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
        // The name is the first field; joined again one per line, the names must equal the short
        // listing, order included.
        names += line.substr(0, line.find('\t')) + "\n";
    }
    EXPECT_EQ(names, listing);
}

}  // namespace
}  // namespace telvix::test
