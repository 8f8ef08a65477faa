/*
 * Puts the monitor and an in-memory display through resets and checks what each one leaves behind.
 * The display keeps a journal of the calls made to it, so one test compares the full ordered list,
 * while the others feed bytes first, reset, and then look at texts, backgrounds, flags and timers.
 * Feeding again after a reset shows that counting and frame collection start afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/MonitorFixture.h"

using namespace telvix::core;

namespace telvix::test {
namespace {

using Reset = MonitorFixture;

// Compared as a whole, so a call that is added, dropped or moved fails the test. Control 1054 gets
// only a background, and 1063 gets '0' instead of an empty text.
const std::vector<std::string> kResetCalls{
    "back 1061 grey",  "back 1062 grey",  "back 1065 grey",  "back 1066 grey",  "back 1078 grey",
    "text 1061 ''",    "text 1062 ''",    "text 1065 ''",    "text 1066 ''",    "text 1078 ''",
    "disable 1079",    "disable 1080",    "disable 1081",    "disable 1082",    "disable 1073",
    "disable 1083",    "back 1001 white", "back 1002 white", "back 1003 white", "back 1000 white",
    "back 1004 white", "back 1021 white", "back 1022 white", "back 1023 white", "back 1031 white",
    "back 1033 white", "back 1035 white", "back 1037 white", "back 1054 white", "back 1063 white",
    "back 1069 white", "text 1001 ''",    "text 1002 ''",    "text 1003 ''",    "text 1000 ''",
    "text 1004 ''",    "text 1021 ''",    "text 1022 ''",    "text 1023 ''",    "text 1031 ''",
    "text 1033 ''",    "text 1035 ''",    "text 1037 ''",    "text 1063 '0'",   "text 1069 ''",
    "redraw all"};

TEST_F(Reset, SetsTheInitialDisplayInOrder) {
    monitor.ResetDisplay();
    EXPECT_EQ(display.Journal(), kResetCalls);
    display.ClearJournal();
    monitor.ResetDisplay();  // twice gives the same as once
    EXPECT_EQ(display.Journal(), kResetCalls);
}

TEST_F(Reset, ClearsWhatFramesSetAndKeepsWhatItDoesNotOwn) {
    Feed({0xB6, 0x41, 0x01, 0x01, 0x07, 0x00});
    FeedFrame("S1F7F01 P3FFF7FC0 WA03 J045 R045.5 V001.0 WB000001.00 WC000002.00 ");
    Feed("SZ0000");
    // These two checks make sure there is something to clear; otherwise the expectations after the
    // reset could pass on an untouched monitor.
    ASSERT_TRUE(monitor.HarvestActive());
    ASSERT_EQ(monitor.CrcErrors(), 1);

    monitor.ResetDisplay();
    EXPECT_FALSE(monitor.HarvestActive());
    EXPECT_FALSE(display.Enabled(ids::kHarvestGroup));
    EXPECT_EQ(Text(ids::kHarvestedArea), "");
    EXPECT_EQ(Look(ids::kHarvestedArea), "grey");
    EXPECT_EQ(Text(ids::kSpeed), "");
    EXPECT_EQ(Look(ids::kSpeed), "white");
    EXPECT_EQ(monitor.CrcErrors(), 0);
    EXPECT_EQ(Text(ids::kCrcErrors), "0");
    for (std::size_t i = 0; i < kLedCount; ++i) {
        EXPECT_EQ(monitor.Indicators()[static_cast<Led>(i)], 0) << kLedTable[i].name;
    }
    for (std::size_t i = 0; i < kLampCount; ++i) {
        EXPECT_EQ(monitor.Indicators()[static_cast<Lamp>(i)], 0) << kLampTable[i].name;
    }
    // Not the display state's: read-back text, unit labels, log, running pulse timers.
    EXPECT_EQ(Text(ids::kProgramReadback), "117");
    EXPECT_EQ(Text(ids::kFuelLevelLabel), "Fuel Level [l]");
    EXPECT_EQ(Text(ids::kAdBlueLevelLabel), "AdBlue Level [l]");
    EXPECT_FALSE(display.RxLog().empty());
    EXPECT_TRUE(display.TimerRunning(ids::kTimerRemoteLock));

    // Counting restarts from zero: this second bad frame of the test shows 1, not 2.
    Feed("SZ0000");
    EXPECT_EQ(Text(ids::kCrcErrors), "1");
}

TEST_F(Reset, AbandonsAFrameOrReplyBeingCollected) {
    Feed("SJ045 ");
    monitor.ResetDisplay();
    Feed("SZ6A96");  // a new frame starts at this "S"
    EXPECT_EQ(display.RxLog(), "SZ6A96\r\n");

    // Three of a reply's six bytes. After the reset the next 0xB6 opens a new reply, whose digits
    // 2, 3 and 4 read as "234".
    Feed({0xB6, 0x41, 0x01});
    monitor.ResetDisplay();
    Feed({0xB6, 0x41, 0x02, 0x03, 0x04, 0x00});
    EXPECT_EQ(Text(ids::kProgramReadback), "234");
}

TEST_F(Reset, APulseTimerStillRunningFiresHarmlessly) {
    FeedFrame("S000003 ");
    monitor.ResetDisplay();
    display.ClearJournal();
    // The LED is already off here, yet the handler still stops timer 400 and asks for one redraw.
    monitor.OnTimer(ids::kTimerRemoteTrunkOpen);
    EXPECT_EQ(monitor.Indicators()[Led::RemoteTrunkOpen], 0);
    ASSERT_EQ(display.Journal().size(), 2u);
    EXPECT_EQ(display.Journal()[0], "stop timer 400");
    EXPECT_EQ(display.Journal()[1].substr(0, 7), "redraw ");
}

}  // namespace
}  // namespace telvix::test
