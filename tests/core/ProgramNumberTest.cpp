/*
 * Checks the program number from typed text to the command that carries it: reading the text,
 * normalising it when the field is left or spun, and building the Write Program frame. The tests
 * play the window's part, passing each text to OnProgramChange and writing the returned text back
 * the same way. That write-back is what brings the stored value in line with the text on show. A
 * long random run at the end checks that no mixture of edits leaves a digit outside 1 to 9.
 */
#include "core/protocol/ProgramNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "core/protocol/ModuleCommands.h"

namespace telvix::core {
namespace {

// How the edit ends: the field loses the focus, or the number is stepped once.
enum class Action { Leave, Up, Down };

struct EntryCase {
    const char* typed;
    Action action;
    const char* shown;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << '"' << c.typed << "\" "
        << (c.action == Action::Leave ? "leave"
            : c.action == Action::Up  ? "up"
                                      : "down");
}

class ProgramEntry : public ::testing::TestWithParam<EntryCase> {};

// The window's part: every text change reads the number; a written-back text does too.
TEST_P(ProgramEntry, StepsAndNormalisesTheTypedNumber) {
    const EntryCase& c = GetParam();
    ProgramNumber program;
    program.OnProgramChange(c.typed);
    std::string shown;
    switch (c.action) {
        case Action::Leave:
            shown = program.OnProgramKillFocus();
            break;
        case Action::Up:
            // The sign runs against the direction: -1 steps the number up and +1 steps it down.
            shown = program.OnProgramDeltaPos(c.typed, -1);
            break;
        case Action::Down:
            shown = program.OnProgramDeltaPos(c.typed, +1);
            break;
    }
    EXPECT_EQ(shown, c.shown);
    program.OnProgramChange(shown);
    EXPECT_EQ(program.Text(), c.shown);
    EXPECT_EQ(std::to_string(program.Value()), c.shown);
}

// Zero digits are not allowed, so leaving 902 gives 912, and a step skips such numbers: 119 goes
// up to 121, and 211 goes down to 199 because 200 to 210 all contain a zero. Text without a number
// keeps the starting 117, so "" stepped up gives 118. Steps stop at 111 and 999.
INSTANTIATE_TEST_SUITE_P(
    Examples, ProgramEntry,
    ::testing::Values(EntryCase{"5", Action::Leave, "111"}, EntryCase{"105", Action::Leave, "111"},
                      EntryCase{"990", Action::Leave, "991"}, EntryCase{"0", Action::Leave, "111"},
                      EntryCase{"", Action::Leave, "117"}, EntryCase{"12a", Action::Leave, "111"},
                      EntryCase{"-12", Action::Leave, "999"},
                      EntryCase{"200", Action::Leave, "211"},
                      EntryCase{"902", Action::Leave, "912"},
                      EntryCase{"xyz", Action::Leave, "117"},
                      EntryCase{" 45", Action::Leave, "111"}, EntryCase{"119", Action::Up, "121"},
                      EntryCase{"199", Action::Up, "211"}, EntryCase{"999", Action::Up, "999"},
                      EntryCase{"211", Action::Down, "199"}, EntryCase{"121", Action::Down, "119"},
                      EntryCase{"111", Action::Down, "111"}, EntryCase{"5", Action::Up, "111"},
                      EntryCase{"5", Action::Down, "999"}, EntryCase{"0", Action::Down, "999"},
                      EntryCase{"0", Action::Up, "111"}, EntryCase{"-12", Action::Up, "999"},
                      EntryCase{"", Action::Up, "118"}, EntryCase{"abc", Action::Down, "116"}));

// The cases with empty or unreadable text rely on this starting value.
TEST(ProgramEntry, StartsAt117) {
    ProgramNumber program;
    EXPECT_EQ(program.Value(), 117u);
    EXPECT_EQ(program.Text(), "117");
}

// The value is unsigned, so -12 becomes 4294967296 - 12 = 4294967284. Being above 999, it turns
// into 999 once the field is left.
TEST(ProgramEntry, KeepsANegativeNumberAsIts32BitPatternUntilNormalised) {
    ProgramNumber program;
    program.OnProgramChange("-12");
    EXPECT_EQ(program.Value(), 4294967284u);
    EXPECT_EQ(program.Text(), "-12");
}

// Leading white space is skipped, a sign must be followed directly by a digit, and reading stops
// at the first other character, so "0x10" gives 0. No digits means no value, which is distinct
// from 0. Numbers out of range stop at the 32-bit limits, even with twenty digits.
TEST(ReadLeadingInt, ReadsLikePercentD) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"- 1", std::nullopt},
        {" ", std::nullopt},
        {"117", 117},
        {" \t\n12", 12},
        {"+7", 7},
        {"-12", -12},
        {"12a", 12},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999999999999", kMax},
        {"-2147483648", kMin},
        {"-99999999999", kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadLeadingInt(c.text), c.value) << '"' << c.text << '"';
    }
}

// Stricter than ReadLeadingInt: nothing is skipped, cut off or corrected. "12a" and " 12" are
// refused here, and 105 is refused for its zero, where the entry field would turn it into 111.
TEST(ParseProgramDigits, TakesExactlyThreeDigitsFrom1To9) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> program;
    };
    const Case cases[] = {
        {"111", 111u},
        {"999", 999u},
        {"457", 457u},
        {"105", std::nullopt},
        {"990", std::nullopt},
        {"12", std::nullopt},
        {"1234", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"+12", std::nullopt},
        {"-12", std::nullopt},
        {"12a", std::nullopt},
        {"1\x002", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseProgramDigits(c.text), c.program) << '"' << c.text << '"';
    }
}

// Whatever the operator types and however the field is spun or left, Write Program afterwards
// sends three digits from 1 to 9.
TEST(ProgramEntry, NoSequenceOfEditsLeadsToABadDigit) {
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(117);
    const std::string characters = "0123456789 +-a";
    // One object lives through all the steps, so each edit starts from the state the previous one
    // left, and text without a number falls back on that earlier value.
    ProgramNumber program;
    for (int step = 0; step < 20000; ++step) {
        std::string text;
        // The length is 0 to 3, so empty texts occur as well.
        for (int length = static_cast<int>(random() % 4); length > 0; --length) {
            text += characters[random() % characters.size()];
        }
        program.OnProgramChange(text);
        if (random() % 2 == 0) {
            // The returned text must be read back in, as the window does; the checks below look at
            // the stored text and value.
            program.OnProgramChange(program.OnProgramKillFocus());
        } else {
            program.OnProgramChange(program.OnProgramDeltaPos(text, random() % 2 ? -1 : 1));
        }
        // What the field shows once left is what a command line may give.
        ASSERT_EQ(ParseProgramDigits(program.Text()), program.Value()) << program.Text();
        // Bytes 2 to 4 of the frame carry the digits as plain numbers, not as characters, so the
        // limits are 1 and 9.
        const CommandFrame frame = WriteProgramFrame(program.Value());
        for (int digit = 2; digit <= 4; ++digit) {
            ASSERT_GE(frame[digit], 1) << "after \"" << text << "\": " << program.Value();
            ASSERT_LE(frame[digit], 9) << "after \"" << text << "\": " << program.Value();
        }
    }
}

}  // namespace
}  // namespace telvix::core
