/*
 * Runs the built telvix-cli with its decode command and checks the JSON lines it writes. The
 * DecodeSample tests share a single run over the sample capture, made before the first of them;
 * they look up events by position or by a piece of a frame's text and only read the shared result.
 * Two of them decode the sample again, from standard input and from a FIFO, and expect the same
 * bytes. The DecodeCli tests start runs of their own for text conversion, failing output,
 * unreadable input and the version.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "tests/process-support/ChildProcess.h"

namespace {

using Json = nlohmann::ordered_json;

using telvix::test::Finished;
using telvix::test::RunToEnd;

// Expects one complete JSON object on each line. A line that is not valid JSON makes the parser
// throw, which fails the test.
std::vector<Json> ParseLines(const std::string& output) {
    std::vector<Json> events;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        events.push_back(Json::parse(line));
    }
    return events;
}

// Returns the keys in the order they were written. That works because Json is the ordered variant
// of the library; the default one would sort them by name.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// Holds the decoded sample for the whole suite. The tests depend on what this one capture
// contains, so another sample would need new expectations.
class DecodeSample : public ::testing::Test {
  protected:
    // Called by GoogleTest once before the first test of the suite, so the program runs once and
    // not for each test.
    static void SetUpTestSuite() {
        const Finished run = RunToEnd({TELVIX_CLI, "decode", TELVIX_SAMPLE});
        ASSERT_EQ(run.status, 0) << run.errors;
        s_output = new std::string(run.output);
        s_events = new std::vector<Json>(ParseLines(run.output));
    }
    // Counterpart of the setup, called once after the last test of the suite.
    static void TearDownTestSuite() {
        delete s_events;
        delete s_output;
    }

    static const std::vector<Json>& Events() { return *s_events; }
    // The state after the accepted frame whose text contains the given fields.
    static const Json& StateOf(const std::string& fields) {
        // The first match in stream order wins, so the given fields have to be specific enough to
        // pick the intended frame.
        for (const Json& event : Events()) {
            if (event["event"] == "frame" &&
                event["text"].get<std::string>().find(fields) != std::string::npos) {
                // Refers into the shared events, so it stays valid until the suite is torn down.
                return event["state"];
            }
        }
        // Static, because the function returns a reference and a local object would be gone by
        // then. The failure recorded next does not stop the test, so something has to be returned.
        static const Json none;
        ADD_FAILURE() << "no frame with " << fields;
        return none;
    }

    // The raw text is kept beside the parsed events, because some tests compare the output byte
    // for byte.
    static std::string* s_output;
    static std::vector<Json>* s_events;
};

std::string* DecodeSample::s_output = nullptr;
std::vector<Json>* DecodeSample::s_events = nullptr;

TEST_F(DecodeSample, ReportsEventsInStreamOrder) {
    std::vector<std::string> kinds;
    for (const Json& event : Events()) {
        kinds.push_back(event["event"]);
    }
    // 12 frames take positions 0 to 11, the damaged frame is 12, a good one 13, the reply 14 and
    // the last 11 frames 15 to 25. Other tests use these positions with Events().at().
    std::vector<std::string> expected(12, "frame");
    expected.push_back("crc_error");
    expected.push_back("frame");
    expected.push_back("reply");
    expected.insert(expected.end(), 11, "frame");
    EXPECT_EQ(kinds, expected);
}

TEST_F(DecodeSample, WritesEveryObjectWithItsKeysInOrder) {
    // Order matters here: the vectors are compared element by element, so a moved key fails just
    // like a missing one.
    const std::vector<std::string> stateKeys{
        "fields", "fuel_level_unit", "adblue_level_unit", "harvest_active",
        "leds",   "lamps",           "crc_errors",        "program_readback"};
    const std::vector<std::string> fieldNames{
        "tacho",        "speed",        "fuel_consumption", "fuel_level",   "life_time",
        "mileage",      "temperature",  "axle1_weight",     "axle2_weight", "axle3_weight",
        "axle4_weight", "axle5_weight", "adblue_level",     "harvest_time", "harvested_area",
        "efficiency",   "grain_amount", "grain_moisture"};
    for (const Json& event : Events()) {
        if (event["event"] == "frame") {
            EXPECT_EQ(Keys(event), (std::vector<std::string>{"event", "text", "state"}));
            EXPECT_EQ(Keys(event["state"]), stateKeys);
            EXPECT_EQ(Keys(event["state"]["fields"]), fieldNames);
            EXPECT_EQ(event["state"]["leds"].size(), 16u);
            EXPECT_EQ(event["state"]["lamps"].size(), 25u);
            EXPECT_EQ(Keys(event["state"]["fields"]["speed"]),
                      (std::vector<std::string>{"text", "look", "value"}));
            const std::string text = event["text"];
            EXPECT_EQ(text.front(), 'S');
            // Z is the fifth character from the end, which leaves four characters after it.
            EXPECT_EQ(text[text.size() - 5], 'Z') << text;
        }
    }
    EXPECT_EQ(Keys(Events().at(12)), (std::vector<std::string>{"event", "crc_errors"}));
    EXPECT_EQ(Keys(Events().at(14)),
              (std::vector<std::string>{"event", "log", "program_readback"}));
    // The last line has to be terminated too, so that readers working by line get it whole.
    EXPECT_EQ(s_output->back(), '\n');
}

TEST_F(DecodeSample, CountsTheDamagedFrameAndShowsTheReply) {
    EXPECT_EQ(Events().at(12).at("crc_errors"), 1);
    EXPECT_EQ(Events().at(14).at("log"), "0xB6 0x41 0x01 0x01 0x07 0x00 ");
    EXPECT_EQ(Events().at(14)["program_readback"], "117");
    // The read-back number is part of the state only after the reply at position 14: the frame
    // before it still shows an empty text, the frame after it shows 117.
    EXPECT_EQ(Events().at(13)["state"]["program_readback"], "");
    EXPECT_EQ(Events().at(15)["state"]["program_readback"], "117");
    // The count carries on to the last state; the good frames after the damaged one do not reset
    // it.
    EXPECT_EQ(Events().back()["state"]["crc_errors"], 1);
}

TEST_F(DecodeSample, StartsFromTheResetDisplay) {
    const Json& first = Events().front()["state"];
    // An empty field has no number, so its value is null, while its look is still "ok". The
    // harvest field below differs in being "inactive" from the start.
    EXPECT_EQ(first["fields"]["tacho"], (Json{{"text", ""}, {"look", "ok"}, {"value", nullptr}}));
    EXPECT_EQ(first["fields"]["grain_moisture"],
              (Json{{"text", ""}, {"look", "inactive"}, {"value", nullptr}}));
    EXPECT_EQ(first["fuel_level_unit"], "%");
    EXPECT_EQ(first["harvest_active"], false);
    EXPECT_EQ(first["crc_errors"], 0);
}

TEST_F(DecodeSample, FollowsTheDrive) {
    const Json& bulbCheck = StateOf("P3FFF0FC0");
    EXPECT_EQ(bulbCheck["leds"]["Ignition"], true);
    EXPECT_EQ(bulbCheck["lamps"]["Stop"], true);
    EXPECT_EQ(bulbCheck["lamps"]["SeatBelt1"], true);
    EXPECT_EQ(bulbCheck["fields"]["mileage"]["text"], "0123456.789");
    EXPECT_EQ(bulbCheck["fields"]["temperature"]["text"], "+012");

    // The text keeps its leading zero, while the value is the plain number 72.
    EXPECT_EQ(StateOf("J072")["fields"]["speed"],
              (Json{{"text", "072"}, {"look", "ok"}, {"value", 72}}));
    // The last character is the letter O, not a zero. The text is passed on as received, but the
    // look turns to "malformed" and there is no value.
    EXPECT_EQ(StateOf("J07O")["fields"]["speed"],
              (Json{{"text", "07O"}, {"look", "malformed"}, {"value", nullptr}}));
    EXPECT_EQ(StateOf("J072")["leds"]["FootBrake"], true);

    // The unit belongs to the state and can change during the stream: percent at this frame,
    // litres at the one with R062.0.
    EXPECT_EQ(StateOf("J072")["fuel_level_unit"], "%");
    EXPECT_EQ(StateOf("R062.0")["fuel_level_unit"], "l");
    EXPECT_EQ(StateOf("R062.0")["adblue_level_unit"], "l");
    EXPECT_EQ(StateOf("R062.0")["fields"]["fuel_level"]["text"], "062.0");
    // The library compares whole and decimal numbers by value, so 62 matches 62.0 as well.
    EXPECT_EQ(StateOf("R062.0")["fields"]["fuel_level"]["value"], 62);
    EXPECT_EQ(bulbCheck["fields"]["mileage"]["value"], 123456.789);
}

TEST_F(DecodeSample, ActivatesTheHarvestGroupWithTheFirstFigure) {
    EXPECT_EQ(StateOf("R061.8")["harvest_active"], false);
    // This frame switches the group on, yet its own harvest time is not shown: the field goes from
    // inactive to an empty "ok". The time appears with the later frame that carries 000123.46,
    // while efficiency already reads 12.34 here.
    const Json& first = StateOf("WB000123.45");
    EXPECT_EQ(first["harvest_active"], true);
    EXPECT_EQ(first["fields"]["harvest_time"],
              (Json{{"text", ""}, {"look", "ok"}, {"value", nullptr}}));
    EXPECT_EQ(first["fields"]["efficiency"]["text"], "12.34");
    EXPECT_EQ(first["lamps"]["HarvestLamp1"], true);
    EXPECT_EQ(StateOf("WB000123.46")["fields"]["harvest_time"]["text"], "000123.46");
    EXPECT_EQ(StateOf("WF014.5")["fields"]["grain_moisture"]["text"], "014.5");
}

TEST_F(DecodeSample, ClearsWarningLampsAtIgnitionOffAndEndsAsleep) {
    // Shows the lamp on first; otherwise finding it off below would prove nothing.
    const Json& before = StateOf("H0000");
    EXPECT_EQ(before["lamps"]["FuelReserve"], true);
    const Json& off = StateOf("S081000 I+085");
    EXPECT_EQ(off["leds"]["Ignition"], false);
    EXPECT_EQ(off["lamps"]["FuelReserve"], false);
    // Not all lamps go out with the ignition: the low beam stays on in the same state in which the
    // fuel reserve lamp is cleared.
    EXPECT_EQ(off["lamps"]["LowBeam"], true);
    EXPECT_EQ(StateOf("S041001")["leds"]["RemoteLock"], true);  // no timers offline
    // By the last event RemoteLock is off and ClosedByRemote is on, so that change came with the
    // stream itself.
    const Json& last = Events().back()["state"];
    EXPECT_EQ(last["leds"]["ModuleAsleep"], true);
    EXPECT_EQ(last["leds"]["RemoteLock"], false);
    EXPECT_EQ(last["leds"]["ClosedByRemote"], true);
}

TEST_F(DecodeSample, ReadsStandardInputTheSameWay) {
    // Names no file on the command line; the sample is handed to RunToEnd as the input instead.
    const Finished run = RunToEnd({TELVIX_CLI, "decode"}, TELVIX_SAMPLE);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, *s_output);
}

// A FIFO is read as a capture from its first byte: telling a session from a capture looks only
// into regular files, since looking would take bytes from a FIFO.
TEST_F(DecodeSample, ReadsAFifoTheSameWay) {
    // The process number keeps test runs going on at the same time from using the same name.
    const std::string fifo =
        ::testing::TempDir() + "telvix-decode-" + std::to_string(::getpid()) + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing waits for a reader, so cat has to run in the background; in the
    // foreground the shell would never reach the decoder. With exec the decoder takes the shell's
    // place, and its status is the one reported.
    const Finished run = RunToEnd({"/bin/sh", "-c",
                                   "cat '" + std::string(TELVIX_SAMPLE) + "' > '" + fifo +
                                       "' & exec '" + TELVIX_CLI + "' decode '" + fifo + "'"});
    ::unlink(fifo.c_str());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, *s_output);
}

TEST(DecodeCli, ConvertsLatin1TextsToUtf8) {
    const std::string capture = ::testing::TempDir() + "telvix-latin1.bin";
    {
        // The inner block closes the file, so its content is written out before the program reads
        // it.
        std::ofstream file(capture, std::ios::binary);
        // The text is split because a hexadecimal escape takes all the hex digits that follow: in
        // one piece, the 5 would become part of it. Byte E9 is é in Latin-1 and becomes the two
        // bytes C3 A9 in UTF-8.
        file << telvix::core::EncodeTelemetryFrame(
            "S000000 J4\xE9"
            "5 ");
    }
    const Finished run = RunToEnd({TELVIX_CLI, "decode", capture});
    std::remove(capture.c_str());
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<Json> events = ParseLines(run.output);
    ASSERT_EQ(events.size(), 1u);
    const std::string text = events[0].at("text");
    // 14 bytes cover the given text after conversion: 10 up to the 4, two for é, then the 5 and
    // the blank. What the encoder adds behind it is not compared.
    EXPECT_EQ(text.substr(0, 14),
              "S000000 J4\xC3\xA9"
              "5 ");
    EXPECT_EQ(events[0]["state"]["fields"]["speed"], (Json{{"text",
                                                            "4\xC3\xA9"
                                                            "5"},
                                                           {"look", "malformed"},
                                                           {"value", nullptr}}));
}

// Standard output on a full disk: the events are lost, which must not pass for success.
TEST(DecodeCli, ReportsOutputThatCannotBeWrittenWithStatus1) {
    // Two ways for output to fail: /dev/full refuses writes as a full disk does, and ">&-" starts
    // the program with standard output closed.
    struct Case {
        const char* redirection;
        const char* reason;
    };
    for (const Case& output :
         {Case{"> /dev/full", "No space left on device"}, Case{">&-", "Bad file descriptor"}}) {
        const Finished run = RunToEnd({"/bin/sh", "-c",
                                       std::string("exec '") + TELVIX_CLI + "' decode '" +
                                           TELVIX_SAMPLE + "' " + output.redirection});
        // Status 1 keeps lost output apart from input that cannot be read, which ends with 2.
        EXPECT_EQ(run.status, 1) << output.redirection;
        EXPECT_EQ(run.errors,
                  std::string("telvix-cli: cannot write the output: ") + output.reason + "\n");
    }
}

// `telvix-cli decode big.bin | head`: the reader has all it wanted; nothing to complain about.
TEST(DecodeCli, EndsQuietlyWhenItsReaderGoesAway) {
    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/telvix-decode-big-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // Only the reserved name is needed; the file is opened again below as a stream.
    close(fd);
    const std::string big = pattern;
    {
        std::ifstream sample(TELVIX_SAMPLE, std::ios::binary);
        const std::string capture((std::istreambuf_iterator<char>(sample)), {});
        std::ofstream file(big, std::ios::binary);
        // Far more output than a pipe holds, so the writer meets the closed end.
        for (int i = 0; i < 500; ++i) {
            file << capture;
        }
    }
    // Needs bash for pipefail. Without that option the pipeline would report the status of head,
    // which succeeds, and hide how the decoder ended.
    const Finished run = RunToEnd({"/bin/bash", "-c",
                                   std::string("set -o pipefail; '") + TELVIX_CLI + "' decode '" +
                                       big + "' | head -n 1 > /dev/null"});
    std::remove(big.c_str());
    // A shell reports a process ended by a signal as 128 plus its number; SIGPIPE is 13, which
    // makes 141.
    EXPECT_EQ(run.status, 141);
    EXPECT_EQ(run.errors, "");
}

TEST(DecodeCli, ReportsAFileItCannotReadWithStatus2AndTheReason) {
    // The folder carries the ending of a session file, and the message must still give the plain
    // reason that it is a directory.
    const std::string folder =
        testing::TempDir() + "telvix-decode-" + std::to_string(::getpid()) + "-dir.telvix";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/telvix-capture.bin", "No such file or directory"},
        {folder, "Is a directory"},
    };
    for (const auto& c : cases) {
        const Finished run = RunToEnd({TELVIX_CLI, "decode", c.path});
        EXPECT_EQ(run.status, 2) << c.path;
        EXPECT_EQ(run.output, "") << c.path;
        // Comparing the whole line makes sure the path and the system's reason are both in it.
        EXPECT_EQ(run.errors,
                  "telvix-cli decode: cannot read '" + c.path + "': " + c.reason + "\n");
    }
    ::rmdir(folder.c_str());
}

TEST(DecodeCli, PrintsItsVersion) {
    const Finished run = RunToEnd({TELVIX_CLI, "--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "telvix-cli 1.62\n");
}

}  // namespace
