// The parsing rules every program shares, on a small program of their own.
#include "args/Parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "args/Help.h"
#include "args/Readers.h"
#include "tests/args/UsageError.h"

namespace telvix::args {
namespace {

using Arguments = std::vector<std::string>;

// A program with a flag, a repeatable and a plain option, one that needs another, an operand
// and a subcommand that has a required option of its own.
struct Fixture {
    // Errors start with this name. Those about the subcommand's own arguments start with "tool
    // run" instead.
    Command program{"tool", "A tool"};
    // The readers registered in the constructor write into these fields, so the fixture has to
    // outlive the parsing, and a copy of it would still fill the fields of the original.
    bool loud = false;
    std::vector<std::string> tags;
    std::uint64_t count = 0;
    std::uint64_t limit = 0;
    std::string file;
    double level = 0;
    // Points to the command that AddCommand returned by reference; nothing here deletes it.
    Command* run = nullptr;

    Fixture() {
        program.SetVersion("tool 9");
        program.AddFlag("-l,--loud", "Loud", loud);
        // Each use appends, so "--tag=a --tag b" yields a and b. An option without
        // Use::Repeatable, such as --count, is refused when given twice.
        program.AddOption("--tag", "TAG", "A tag", AppendText(tags), Use::Repeatable);
        program.AddOption("--count", "N", "A count", WholeNumber(count));
        // Holds in both orders: "--loud --count 1" and "--count 1 --loud" are each refused, and
        // the message names --count both times.
        program.Exclude("--loud", "--count");
        program.AddOption("--limit", "N", "A limit of the count", WholeNumber(limit));
        // The need runs one way: --limit without --count is an error, while --count alone is
        // accepted.
        program.Require("--limit", "--count");
        run = &program.AddCommand("run", "Runs");
        // A range that reaches below zero makes the parser tell a negative value such as -2.5 from
        // an option, since both start with a dash.
        run->AddOption("--level", "L", "A level", Number(level, -5, 5, "a number from -5 to 5"),
                       Use::Required);
        run->AddOperand("FILE", "A file", Text(file));
    }
};

TEST(ArgumentParsing, ReadsTheFormsAnOptionCanTake) {
    Fixture f;
    // An empty result means the program may go on; a Stop would carry a status and the text to
    // print. The words mix a value after "=", values as separate words, a negative number, and
    // "--", after which "-file" counts as an operand although it starts with a dash.
    ASSERT_FALSE(Parse(f.program, {"--tag=a", "--tag", "b", "run", "--level", "-2.5", "--count",
                                   "7", "--", "-file"}));
    EXPECT_EQ(f.tags, (Arguments{"a", "b"}));
    EXPECT_EQ(f.count, 7u);  // an option of the program after the subcommand's name
    EXPECT_EQ(f.level, -2.5);
    EXPECT_EQ(f.file, "-file");
    EXPECT_TRUE(f.run->Chosen());
    // Asked of the program and not of run, because --count belongs to the program wherever it
    // stands.
    EXPECT_TRUE(f.program.Given("--count"));
    EXPECT_FALSE(f.loud);
}

// One row of the table below: the words to parse and what the resulting message must name.
struct UsageCase {
    Arguments arguments;
    std::string command;  // whose error it is
    std::string word;     // the offending word
};

class ArgumentUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ArgumentUsageError, IsOneLineNamingTheWord) {
    // Parsing writes into the fixture, so each row starts with a new one and no value or earlier
    // use carries over.
    Fixture f;
    const std::optional<Stop> stop = Parse(f.program, GetParam().arguments);
    // Ends the test here if parsing succeeded, because the next lines dereference the result.
    ASSERT_TRUE(stop);
    EXPECT_TRUE(test::IsUsageError(stop->status, stop->output, stop->error, GetParam().command,
                                   GetParam().word));
}

// The command in a row is the one whose rule was broken, not the one chosen last: "run --level 1
// --limit 3" fails as "tool", "run" without --level as "tool run". An empty value leaves nothing
// to quote, so the option is named. "--count --loud" counts as a missing value, as --loud is not
// taken for one. In the last row the line break comes back as the characters \x0a, which keeps the
// message on one line.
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
                      UsageCase{{"--limit", "3"}, "tool", "--limit"},
                      UsageCase{{"run", "--level", "1", "--limit", "3"}, "tool", "--limit"},
                      UsageCase{{"run"}, "tool run", "--level"},
                      UsageCase{{"run", "--level", "6"}, "tool run", "6"},
                      UsageCase{
                          {"run", "--level", "1", "--count", "1", "--loud"}, "tool", "--count"},
                      UsageCase{{"a\nb"}, "tool", "a\\x0ab"}));

TEST(ArgumentParsing, HelpAndVersionEndWithSuccessOnStandardOutput) {
    struct Case {
        // An empty text marks the row that must end as a usage error instead of printing help.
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
        // Only a part of the output is looked for, so the help may gain or reorder lines without
        // breaking this test.
        EXPECT_NE(stop->output.find(c.text), std::string::npos) << stop->output;
        EXPECT_TRUE(stop->error.empty());
    }
}

TEST(ArgumentHelp, ListsEverythingACommandTakesAndWhatExcludesOrNeedsWhat) {
    Fixture f;
    // Help is built from the registrations alone; nothing has been parsed here.
    const std::string help = HelpText(f.program);
    EXPECT_NE(help.find("Usage: tool [OPTIONS] [COMMAND]"), std::string::npos) << help;
    EXPECT_NE(help.find("-l, --loud"), std::string::npos) << help;
    EXPECT_NE(help.find("(not with --count)"), std::string::npos) << help;
    // The relation is appended to the option's own note, so the two are looked for as one text.
    EXPECT_NE(help.find("A limit of the count (only with --count)"), std::string::npos) << help;
    EXPECT_NE(help.find("run  Runs"), std::string::npos) << help;
    const std::string runHelp = HelpText(*f.run);
    EXPECT_NE(runHelp.find("Usage: tool run [OPTIONS] [FILE]"), std::string::npos) << runHelp;
    EXPECT_NE(runHelp.find("A level (required)"), std::string::npos) << runHelp;
    // The program's options may follow the subcommand's name, so its help lists them too.
    EXPECT_NE(runHelp.find("Options of tool:\n  -l, --loud"), std::string::npos) << runHelp;
}

// Every note starts in the notes' column, on the option's line or, for a name too long to leave
// room, on the next; no line is wider than a terminal; wrapped notes keep every word.
TEST(ArgumentHelp, KeepsOptionNamesApartFromTheirNotesAndFitsEightyColumns) {
    Command program("tool",
                    "A tool with a description longer than a line of a terminal, which is "
                    "therefore wrapped like the notes of its options are");
    std::string file;
    std::uint64_t rate = 0;
    const std::string longNote =
        "Frames per second (default 1); 0 sends as fast as the port takes them. Rates beyond "
        "9600 baud speed the line up";
    program.AddOption("--rate", "FRAMES_PER_SECOND", longNote, WholeNumber(rate));
    // Name and value are too long to leave room for a note, so the line has to end right after
    // them; the last check looks for that line break.
    program.AddOption("--a-very-long-option-name-indeed", "SOME_LONG_VALUE_NAME", "Short note",
                      Text(file));
    const std::string help = HelpText(program);

    std::istringstream lines(help);
    std::string line;
    std::string rateNote;
    // Column where the note of --rate starts; 0 means that no note is being collected.
    std::size_t column = 0;
    const std::string rateName = "  --rate FRAMES_PER_SECOND";
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        // Searching backwards from position 0 can match only there, which makes this a test for a
        // prefix.
        if (line.rfind(rateName, 0) == 0) {
            // The name takes 26 characters with its indent, so the note may start at column 28 at
            // the earliest.
            column = line.find_first_not_of(' ', rateName.size());
            // Two blanks at least between the name and its note.
            EXPECT_GE(column, rateName.size() + 2) << line;
            rateNote = line.substr(column);
        } else if (!rateNote.empty() && column > 0 && line.find_first_not_of(' ') == column) {
            // A line that starts exactly in the notes' column continues the note. The line break
            // becomes one blank again, so the collected text can equal the note as it was
            // registered.
            rateNote += " " + line.substr(column);
        } else if (!rateNote.empty()) {
            // The first other line ends the note. Without this reset, the note of the next option,
            // which stands in the same column, would be added to it.
            column = 0;
        }
    }
    EXPECT_EQ(rateNote, longNote);
    EXPECT_NE(help.find("--a-very-long-option-name-indeed SOME_LONG_VALUE_NAME\n"),
              std::string::npos)
        << help;
}

}  // namespace
}  // namespace telvix::args
