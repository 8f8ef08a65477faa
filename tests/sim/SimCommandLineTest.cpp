/*
 * Checks ParseSimCommandLine directly, without starting the simulator: an argument list goes in
 * and the returned SimCommandLine is examined. An accepted list yields settings; a refused one,
 * and also --help and --version, leaves settings empty, so exitCode, output and error tell those
 * outcomes apart. Accepted and refused lists are kept as table rows, so a new option or limit is
 * covered by adding a row to the matching table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/SimCommandLine.h"
#include "tests/args/UsageError.h"

namespace telvix::sim {
namespace {

using namespace std::chrono_literals;

TEST(SimCommandLine, DefaultsPlayAPacedCarForever) {
    const SimCommandLine result = ParseSimCommandLine({});
    // Has to be an ASSERT: the next line dereferences settings, which is empty when parsing fails.
    ASSERT_TRUE(result.settings);
    const SimSettings& s = *result.settings;
    EXPECT_EQ(s.runner.framesPerSecond, 1.0);
    EXPECT_EQ(s.runner.frameLimit, 0u);
    EXPECT_EQ(s.runner.module.seed, 1u);
    EXPECT_FALSE(s.runner.module.harvester);
    EXPECT_EQ(s.runner.module.corruptEvery, 0u);
    EXPECT_FALSE(s.runner.module.garbage);
    EXPECT_EQ(s.runner.module.commandTiming.sleepAfter, CommandReceiver::Duration::zero());
    EXPECT_EQ(s.runner.module.program, kDefaultProgram);
    EXPECT_TRUE(s.linkPath.empty());
    EXPECT_TRUE(s.replayPath.empty());
}

// One accepted command line and a predicate over the settings it must produce. The predicates can
// be generic lambdas because the std::function signature fixes their argument as const
// SimSettings.
struct Accepted {
    std::vector<std::string> arguments;
    std::function<bool(const SimSettings&)> holds;
};

TEST(SimCommandLine, OptionsReachTheSettings) {
    // Each row is parsed on its own and checks only what its predicate names. Zero stands for no
    // pacing: --rate 0 and --flood both give 0.0 frames per second, and --speed max is stored as
    // 0.0, although a literal --speed 0 is refused further down. waitForReader is on with
    // --replay, off again with --no-wait, and off without a replay.
    const std::vector<Accepted> cases = {
        {{"--rate", "1000"}, [](auto& s) { return s.runner.framesPerSecond == 1000.0; }},
        {{"--rate", "0"}, [](auto& s) { return s.runner.framesPerSecond == 0.0; }},
        {{"--flood"}, [](auto& s) { return s.runner.framesPerSecond == 0.0; }},
        {{"--count", "25"}, [](auto& s) { return s.runner.frameLimit == 25; }},
        {{"--seed", "987654321"}, [](auto& s) { return s.runner.module.seed == 987654321; }},
        {{"--harvester"}, [](auto& s) { return s.runner.module.harvester; }},
        {{"--sleep-after", "2.5"},
         [](auto& s) { return s.runner.module.commandTiming.sleepAfter == 2500ms; }},
        {{"--corrupt", "4"}, [](auto& s) { return s.runner.module.corruptEvery == 4; }},
        {{"--garbage"}, [](auto& s) { return s.runner.module.garbage; }},
        {{"--program", "457"},
         [](auto& s) {
             // The argument is split into its digits, so "457" becomes 4, 5, 7 rather than one
             // number.
             return s.runner.module.program == ProgramDigits{4, 5, 7};
         }},
        {{"--link", "/tmp/module"}, [](auto& s) { return s.linkPath == "/tmp/module"; }},
        {{"--replay", "capture.bin", "--flood"},
         [](auto& s) { return s.replayPath == "capture.bin" && s.runner.framesPerSecond == 0; }},
        {{"--replay", "drive.telvix"}, [](auto& s) { return s.replaySpeed == 1.0; }},
        {{"--replay", "drive.telvix", "--speed", "10"},
         [](auto& s) { return s.replaySpeed == 10.0; }},
        {{"--replay", "drive.telvix", "--speed", "max"},
         [](auto& s) { return s.replaySpeed == 0.0; }},
        {{"--replay", "capture.bin"}, [](auto& s) { return s.runner.waitForReader; }},
        {{"--replay", "capture.bin", "--no-wait"}, [](auto& s) { return !s.runner.waitForReader; }},
        {{"--seed", "2"}, [](auto& s) { return !s.runner.waitForReader; }},
    };
    for (const Accepted& c : cases) {
        const SimCommandLine result = ParseSimCommandLine(c.arguments);
        // A refused row ends the whole test here, before the dereference below; a failed predicate
        // lets the remaining rows run. front() needs every row to have at least one argument.
        ASSERT_TRUE(result.settings) << c.arguments.front() << ": " << result.error;
        EXPECT_TRUE(c.holds(*result.settings)) << c.arguments.front();
        EXPECT_TRUE(result.error.empty());
    }
}

using Rejected = test::UsageCase;

// Parameterized so that each refused command line runs as a test of its own and one failure does
// not hide the others.
class SimCommandLineUsageError : public ::testing::TestWithParam<Rejected> {};

TEST_P(SimCommandLineUsageError, RejectsWhatItCannotPlayWithStatus2AndOneLine) {
    const SimCommandLine result = ParseSimCommandLine(GetParam().arguments);
    EXPECT_FALSE(result.settings);
    EXPECT_TRUE(test::IsUsageError(result.exitCode, result.output, result.error, "telvix-sim",
                                   GetParam().word));
}

// The second member of a row is the word handed to IsUsageError: the bad value, or the option when
// the value is empty, missing, unwanted or the option itself is out of place. Some rows sit at
// limits: 100001 is just above the highest rate, 1e400 overflows a double and the 23-digit seed
// exceeds 64 bits. Others are refused only for their combination: --speed 10 and --no-wait pass
// with --replay but not alone, while --harvester, --corrupt and --count are refused beside it.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SimCommandLineUsageError,
    ::testing::Values(
        Rejected{{"--rate", "-1"}, "-1"}, Rejected{{"--rate", "nan"}, "nan"},
        Rejected{{"--rate", "inf"}, "inf"}, Rejected{{"--rate=1e400"}, "1e400"},
        Rejected{{"--rate", "100001"}, "100001"}, Rejected{{"--rate", ""}, "--rate"},
        Rejected{{"--seed", "99999999999999999999999"}, "99999999999999999999999"},
        Rejected{{"--corrupt", "0x"}, "0x"}, Rejected{{"--rate", "fast"}, "fast"},
        Rejected{{"--rate", "5", "--flood"}, "--flood"}, Rejected{{"--count", "-3"}, "-3"},
        Rejected{{"--count", "+3"}, "+3"}, Rejected{{"--sleep-after", "-1"}, "-1"},
        Rejected{{"--sleep-after", "nan"}, "nan"}, Rejected{{"--program", "105"}, "105"},
        Rejected{{"--program", "12"}, "12"}, Rejected{{"--program", "1234"}, "1234"},
        Rejected{{"--replay", "capture.bin", "--harvester"}, "--harvester"},
        Rejected{{"--replay", "capture.bin", "--corrupt", "2"}, "--corrupt"},
        Rejected{{"--replay", "capture.bin", "--count", "2"}, "--count"},
        Rejected{{"--speed", "0"}, "0"}, Rejected{{"--speed", "fastest"}, "fastest"},
        Rejected{{"--speed", "-2"}, "-2"}, Rejected{{"--speed", "10"}, "--speed"},
        Rejected{{"--no-wait"}, "--no-wait"}, Rejected{{"--link"}, "--link"},
        Rejected{{"--garbage=yes"}, "--garbage"},
        Rejected{{"--seed", "1", "--seed", "2"}, "--seed"},
        Rejected{{"--no-such-option"}, "--no-such-option"}, Rejected{{"stray"}, "stray"}));

TEST(SimCommandLine, HelpDescribesTheOptionsAndTheCommandAnswers) {
    const SimCommandLine result = ParseSimCommandLine({"--help"});
    // Empty settings with exit code 0 mean there is nothing to run, yet no error.
    EXPECT_FALSE(result.settings);
    EXPECT_EQ(result.exitCode, 0);
    for (const char* text :
         {"--rate", "--flood", "--count", "--seed", "--harvester", "--sleep-after", "--corrupt",
          "--garbage", "--replay", "--no-wait", "--link", "Read Program", "Reset", "5 ms"}) {
        EXPECT_NE(result.output.find(text), std::string::npos) << text;
    }
}

TEST(SimCommandLine, VersionIsThatOfTelvix) {
    const SimCommandLine result = ParseSimCommandLine({"--version"});
    EXPECT_FALSE(result.settings);
    EXPECT_EQ(result.exitCode, 0);
    // Compared whole, line break included, so a version change has to be made here too.
    EXPECT_EQ(result.output, "telvix-sim 1.62\n");
}

}  // namespace
}  // namespace telvix::sim
