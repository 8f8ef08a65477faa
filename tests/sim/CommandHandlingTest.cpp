/*
 * Feeds timed bytes to a simulated module and checks which commands it answers, and with what.
 * Each table case hands its arrivals to a new ModuleSimulator byte by byte and compares the
 * collected replies, in order, with the expected ones. Two more tests put the same kind of bytes
 * through a CommandReceiver alone and ask it directly whether it sleeps. Time is passed in with
 * each byte or question and no clock is read, so the limits are tested to the millisecond without
 * waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/ModuleSimulator.h"

namespace telvix::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The clock's epoch stands for the start; the times in these tests are offsets from it.
const ModuleSimulator::TimePoint kModuleStart{};

Bytes Frame(std::uint8_t code, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3) {
    const core::CommandFrame frame = core::MakeCommandFrame(code, d1, d2, d3);
    return Bytes(frame.begin(), frame.end());
}

// This and kWake must stay above kCases: objects at namespace scope in one file are initialized in
// the order of their definitions, and the table copies both.
const Bytes kRead = Frame(core::kCodeReadProgram, 0, 0, 0);
const Bytes kWake = {core::kWakeUpByte};

// Bytes that reach the module at one moment, counted from the start.
struct Arrival {
    std::chrono::milliseconds at;
    Bytes bytes;
};

// The replies are those to the whole run of arrivals, in order; an empty list means that the
// module must stay silent throughout.
struct Case {
    const char* name;
    std::chrono::milliseconds sleepAfter;  // 0: never sleeps
    std::vector<Arrival> arrivals;
    std::vector<Bytes> replies;
};

// Makes one burst of several parts: as a single Arrival, its bytes all reach the module at the
// same time.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Replaces the last of the six bytes. The frame is taken by value, so a shared one such as kRead
// stays intact.
Bytes WithChecksum(Bytes frame, std::uint8_t checksum) {
    frame[5] = checksum;
    return frame;
}

// Limits are tested from both sides: with sleepAfter at 1000 ms a command at 999 ms is answered
// and one at 1000 ms is not; a wake-up byte 5 ms ahead is enough, 4 ms is not. After several
// wake-up bytes the first one counts: 2006 is 6 ms after the one at 2000, though only 2 ms after
// the one at 2004. Each answered command restarts the idle time: in the last case 3899 comes 999
// ms after 2900 and is answered, while 4899 comes 1000 ms after 3899 and is not, so four reads
// give three replies.
const Case kCases[] = {
    {"ReadProgramGivesTheStoredDigits", 0ms, {{0ms, kRead}}, {Frame(0x41, 1, 2, 3)}},
    {"WriteProgramStoresAndAnswers",
     0ms,
     {{0ms, Frame(0x40, 4, 5, 7)}, {10ms, kRead}},
     {Frame(0x40, 4, 5, 7), Frame(0x41, 4, 5, 7)}},
    {"WriteProgramWithADigitOutside1To9IsIgnored",
     0ms,
     {{0ms, Frame(0x40, 1, 0, 5)}, {10ms, Frame(0x40, 1, 10, 5)}, {20ms, kRead}},
     {Frame(0x41, 1, 2, 3)}},
    {"ResetIsEchoedAndKeepsTheProgram",
     0ms,
     {{0ms, Frame(0x40, 0, 0, 0)}, {10ms, kRead}},
     {Frame(0x40, 0, 0, 0), Frame(0x41, 1, 2, 3)}},
    {"ClearCommandsAreEchoed",
     0ms,
     {{0ms, Frame(0x40, 0x0B, 0x0B, 0x0B)},
      {10ms, Frame(0x40, 0x0F, 0x0F, 0x0F)},
      {20ms, Frame(0x40, 0x0D, 0x0D, 0x0D)},
      {30ms, kRead}},
     {Frame(0x40, 0x0B, 0x0B, 0x0B), Frame(0x40, 0x0F, 0x0F, 0x0F), Frame(0x40, 0x0D, 0x0D, 0x0D),
      Frame(0x41, 1, 2, 3)}},
    {"UnknownCodeIsIgnored", 0ms, {{0ms, Frame(0x42, 0, 0, 0)}}, {}},
    {"BadChecksumIsIgnoredAndTheNextFrameCounts",
     0ms,
     {{0ms, WithChecksum(Frame(0x40, 4, 5, 6), 0x12)}, {10ms, kRead}},
     {Frame(0x41, 1, 2, 3)}},
    {"BytesBeforeTheStartByteAreSkipped",
     0ms,
     {{0ms, Join({{0x55, 0x00, 0x77}, kRead})}},
     {Frame(0x41, 1, 2, 3)}},
    {"TwoCommandsInOneBurst",
     0ms,
     {{0ms, Join({Frame(0x40, 9, 9, 9), kRead})}},
     {Frame(0x40, 9, 9, 9), Frame(0x41, 9, 9, 9)}},
    {"ABrokenFrameIsDroppedAfterAPause",
     0ms,
     {{0ms, {0xB6, 0x41, 0x00}}, {300ms, kRead}},
     {Frame(0x41, 1, 2, 3)}},
    {"CommandJustBeforeSleepCounts", 1000ms, {{999ms, kRead}}, {Frame(0x41, 1, 2, 3)}},
    {"AsleepWithoutWakeUpByteIsIgnored", 1000ms, {{1000ms, kRead}}, {}},
    {"AsleepWithWakeUpByte5msBeforeCounts",
     1000ms,
     {{2000ms, kWake}, {2005ms, kRead}},
     {Frame(0x41, 1, 2, 3)}},
    {"AsleepWithWakeUpByteTooCloseIsIgnored", 1000ms, {{2000ms, kWake}, {2004ms, kRead}}, {}},
    {"AsleepWithWakeUpByteInTheSameBurstIsIgnored", 1000ms, {{2000ms, Join({kWake, kRead})}}, {}},
    {"AsleepWithAnotherByteAfterTheWakeUpByteIsIgnored",
     1000ms,
     {{2000ms, kWake}, {2003ms, {0x55}}, {2010ms, kRead}},
     {}},
    {"TheFirstOfSeveralWakeUpBytesCounts",
     1000ms,
     {{2000ms, kWake}, {2004ms, kWake}, {2006ms, kRead}},
     {Frame(0x41, 1, 2, 3)}},
    {"AWakeUpByteServesOneCommandOnly",
     1000ms,
     {{2000ms, kWake}, {2006ms, Frame(0x40, 0, 0, 0)}, {3100ms, kRead}},
     {Frame(0x40, 0, 0, 0)}},
    {"AnIgnoredCommandDoesNotWakeTheModule", 1000ms, {{2000ms, kRead}, {2100ms, kRead}}, {}},
    {"ABadChecksumAfterAWakeUpByteDoesNotWakeTheModule",
     1000ms,
     {{2000ms, kWake}, {2006ms, WithChecksum(kRead, 0)}, {2100ms, kRead}},
     {}},
    {"AWokenModuleTakesCommandsUntilItSleepsAgain",
     1000ms,
     {{2000ms, kWake}, {2006ms, kRead}, {2900ms, kRead}, {3899ms, kRead}, {4899ms, kRead}},
     {Frame(0x41, 1, 2, 3), Frame(0x41, 1, 2, 3), Frame(0x41, 1, 2, 3)}},
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of a dump
// of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class CommandHandling : public ::testing::TestWithParam<Case> {};

TEST_P(CommandHandling, AnswersAsTheModuleWould) {
    const Case& c = GetParam();
    SimulatorOptions options;
    options.commandTiming.sleepAfter = c.sleepAfter;
    ModuleSimulator module(options, kModuleStart);
    std::vector<Bytes> replies;
    for (const Arrival& arrival : c.arrivals) {
        for (std::uint8_t byte : arrival.bytes) {
            // Looked at after each byte, not after each arrival, since one burst can hold two
            // commands and so give two replies.
            if (auto reply = module.OnByteReceived(byte, kModuleStart + arrival.at)) {
                replies.emplace_back(reply->begin(), reply->end());
            }
        }
    }
    EXPECT_EQ(replies, c.replies);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandHandling, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Asleep from exactly 2 s of idling. The command completed at 3.005 s restarts the count, so the
// receiver is still awake at 4 s and asleep again at 5.005 s.
TEST(CommandReceiver, SleepsAfterTheIdleTimeAndWakesWithACommand) {
    CommandReceiver::Timing timing;
    timing.sleepAfter = 2s;
    CommandReceiver receiver(timing, kModuleStart);
    EXPECT_FALSE(receiver.Asleep(kModuleStart + 1999ms));
    EXPECT_TRUE(receiver.Asleep(kModuleStart + 2s));
    receiver.OnByte(core::kWakeUpByte, kModuleStart + 3s);
    std::optional<core::CommandFrame> command;
    for (std::uint8_t byte : kRead) {
        // Overwritten with each byte, so what is left is the answer to the last one: the command
        // must be complete exactly there.
        command = receiver.OnByte(byte, kModuleStart + 3s + 5ms);
    }
    ASSERT_TRUE(command);
    EXPECT_FALSE(receiver.Asleep(kModuleStart + 3s + 5ms));
    EXPECT_FALSE(receiver.Asleep(kModuleStart + 4s));
    EXPECT_TRUE(receiver.Asleep(kModuleStart + 5s + 5ms));
}

TEST(CommandReceiver, NeverSleepsWithoutAnIdleTime) {
    CommandReceiver receiver(CommandReceiver::Timing{}, kModuleStart);
    EXPECT_FALSE(receiver.Asleep(kModuleStart + std::chrono::hours(1000)));
}

}  // namespace
}  // namespace telvix::sim
