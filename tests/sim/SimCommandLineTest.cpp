#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SimCommandLine.h"

namespace telvix {
namespace {

using namespace std::chrono_literals;

TEST(SimCommandLine, DefaultsPlayAPacedCarForever) {
    const SimCommandLine result = ParseSimCommandLine({});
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

struct Accepted {
    std::vector<std::string> arguments;
    std::function<bool(const SimSettings&)> holds;
};

TEST(SimCommandLine, OptionsReachTheSettings) {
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
             return s.runner.module.program == ProgramDigits{4, 5, 7};
         }},
        {{"--link", "/tmp/module"}, [](auto& s) { return s.linkPath == "/tmp/module"; }},
        {{"--replay", "capture.bin", "--flood"},
         [](auto& s) { return s.replayPath == "capture.bin" && s.runner.framesPerSecond == 0; }},
    };
    for (const Accepted& c : cases) {
        const SimCommandLine result = ParseSimCommandLine(c.arguments);
        ASSERT_TRUE(result.settings) << c.arguments.front() << ": " << result.error;
        EXPECT_TRUE(c.holds(*result.settings)) << c.arguments.front();
        EXPECT_TRUE(result.error.empty());
    }
}

TEST(SimCommandLine, RejectsWhatItCannotPlay) {
    const std::vector<std::vector<std::string>> cases = {
        {"--rate", "-1"},
        {"--rate", "nan"},
        {"--rate", "inf"},
        {"--rate=1e400"},
        {"--rate", ""},
        {"--seed", "99999999999999999999999"},
        {"--corrupt", "0x"},
        {"--rate", "fast"},
        {"--rate", "5", "--flood"},
        {"--count", "-3"},
        {"--sleep-after", "-1"},
        {"--sleep-after", "nan"},
        {"--program", "105"},
        {"--program", "12"},
        {"--program", "1234"},
        {"--replay", "capture.bin", "--harvester"},
        {"--replay", "capture.bin", "--corrupt", "2"},
        {"--replay", "capture.bin", "--count", "2"},
        {"--link"},
        {"--no-such-option"},
        {"stray"},
    };
    for (const auto& arguments : cases) {
        const SimCommandLine result = ParseSimCommandLine(arguments);
        EXPECT_FALSE(result.settings) << arguments.front();
        EXPECT_NE(result.exitCode, 0) << arguments.front();
        EXPECT_FALSE(result.error.empty()) << arguments.front();
    }
}

TEST(SimCommandLine, HelpDescribesTheOptionsAndTheCommandAnswers) {
    const SimCommandLine result = ParseSimCommandLine({"--help"});
    EXPECT_FALSE(result.settings);
    EXPECT_EQ(result.exitCode, 0);
    for (const char* text :
         {"--rate", "--flood", "--count", "--seed", "--harvester", "--sleep-after", "--corrupt",
          "--garbage", "--replay", "--link", "Read Program", "Reset", "5 ms"}) {
        EXPECT_NE(result.output.find(text), std::string::npos) << text;
    }
}

TEST(SimCommandLine, VersionIsThatOfTelvix) {
    const SimCommandLine result = ParseSimCommandLine({"--version"});
    EXPECT_FALSE(result.settings);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "telvix-sim 1.62\n");
}

}  // namespace
}  // namespace telvix
