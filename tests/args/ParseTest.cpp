// The parsing rules every program shares, on a small program of their own.
#include "Parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Help.h"
#include "Readers.h"
#include "UsageError.h"

namespace telvix::args {
namespace {

using Arguments = std::vector<std::string>;

// A program with a flag, a repeatable and a plain option, an operand and a subcommand that has
// a required option of its own.
struct Fixture {
    Command program{"tool", "A tool"};
    bool loud = false;
    std::vector<std::string> tags;
    std::uint64_t count = 0;
    std::string file;
    double level = 0;
    Command* run = nullptr;

    Fixture() {
        program.SetVersion("tool 9");
        program.AddFlag("-l,--loud", "Loud", loud);
        program.AddOption("--tag", "TAG", "A tag", AppendText(tags), Use::Repeatable);
        program.AddOption("--count", "N", "A count", WholeNumber(count));
        program.Exclude("--loud", "--count");
        run = &program.AddCommand("run", "Runs");
        run->AddOption("--level", "L", "A level", Number(level, -5, 5, "a number from -5 to 5"),
                       Use::Required);
        run->AddOperand("FILE", "A file", Text(file));
    }
};

TEST(ArgumentParsing, ReadsTheFormsAnOptionCanTake) {
    Fixture f;
    ASSERT_FALSE(Parse(f.program, {"--tag=a", "--tag", "b", "run", "--level", "-2.5", "--count",
                                   "7", "--", "-file"}));
    EXPECT_EQ(f.tags, (Arguments{"a", "b"}));
    EXPECT_EQ(f.count, 7u);  // an option of the program after the subcommand's name
    EXPECT_EQ(f.level, -2.5);
    EXPECT_EQ(f.file, "-file");
    EXPECT_TRUE(f.run->Chosen());
    EXPECT_TRUE(f.program.Given("--count"));
    EXPECT_FALSE(f.loud);
}

struct UsageCase {
    Arguments arguments;
    std::string command;  // whose error it is
    std::string word;     // the offending word
};

class ArgumentUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ArgumentUsageError, IsOneLineNamingTheWord) {
    Fixture f;
    const std::optional<Stop> stop = Parse(f.program, GetParam().arguments);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(test::IsUsageError(stop->status, stop->output, stop->error, GetParam().command,
                                   GetParam().word));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ArgumentUsageError,
    ::testing::Values(UsageCase{{"--frob"}, "tool", "--frob"}, UsageCase{{"-x"}, "tool", "-x"},
                      UsageCase{{"walk"}, "tool", "walk"},
                      UsageCase{{"run", "--level", "1", "a", "b"}, "tool run", "b"},
                      UsageCase{{"--count", "x1"}, "tool", "x1"},
                      UsageCase{{"--count", ""}, "tool", "--count"},
                      UsageCase{{"--count"}, "tool", "--count"},
                      UsageCase{{"--count", "--loud"}, "tool", "--count"},
                      UsageCase{{"--count", "1", "--count", "2"}, "tool", "--count"},
                      UsageCase{{"--loud=yes"}, "tool", "--loud"},
                      UsageCase{{"--loud", "--count", "1"}, "tool", "--count"},
                      UsageCase{{"run"}, "tool run", "--level"},
                      UsageCase{{"run", "--level", "6"}, "tool run", "6"},
                      UsageCase{
                          {"run", "--level", "1", "--count", "1", "--loud"}, "tool", "--count"},
                      UsageCase{{"a\nb"}, "tool", "a\\x0ab"}));

TEST(ArgumentParsing, HelpAndVersionEndWithSuccessOnStandardOutput) {
    struct Case {
        Arguments arguments;
        std::string text;
    };
    for (const Case& c : {Case{{"--help"}, "--tag TAG"}, Case{{"run", "-h"}, "--level L"},
                          Case{{"--version"}, "tool 9\n"}, Case{{"--frob", "--help"}, ""}}) {
        Fixture f;
        const std::optional<Stop> stop = Parse(f.program, c.arguments);
        ASSERT_TRUE(stop);
        if (c.text.empty()) {
            EXPECT_EQ(stop->status, kExitUsage);  // the first word decides
            continue;
        }
        EXPECT_EQ(stop->status, kExitSuccess);
        EXPECT_NE(stop->output.find(c.text), std::string::npos) << stop->output;
        EXPECT_TRUE(stop->error.empty());
    }
}

TEST(ArgumentHelp, ListsEverythingACommandTakesAndWhatExcludesWhat) {
    Fixture f;
    const std::string help = HelpText(f.program);
    EXPECT_NE(help.find("Usage: tool [OPTIONS] [COMMAND]"), std::string::npos) << help;
    EXPECT_NE(help.find("-l, --loud"), std::string::npos) << help;
    EXPECT_NE(help.find("(not with --count)"), std::string::npos) << help;
    EXPECT_NE(help.find("run  Runs"), std::string::npos) << help;
    const std::string runHelp = HelpText(*f.run);
    EXPECT_NE(runHelp.find("Usage: tool run [OPTIONS] [FILE]"), std::string::npos) << runHelp;
    EXPECT_NE(runHelp.find("A level (required)"), std::string::npos) << runHelp;
    // The program's options may follow the subcommand's name, so its help lists them too.
    EXPECT_NE(runHelp.find("Options of tool:\n  -l, --loud"), std::string::npos) << runHelp;
}

}  // namespace
}  // namespace telvix::args
