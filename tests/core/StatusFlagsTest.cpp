/*
 * Feeds frames with status and lamp fields and checks which LED and lamp flags they switch and
 * which areas they ask the display to redraw. A table-driven test covers the fields bit by bit,
 * and the tests after it cover repeated frames and the remote events, whose LEDs stay lit for one
 * timer pulse. The timers never run by themselves here: a test calls OnTimer to play an expiry.
 * The last group places the controls at known positions, so that the single redraw made when the
 * ignition goes off can be checked as one exact rectangle.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "core/display/IndicatorTable.h"
#include "tests/core/MonitorFixture.h"

using namespace telvix::core;

namespace telvix::test {
namespace {

using Indicator = std::variant<std::monostate, Led, Lamp>;

// An empty initializer for the indicator gives std::monostate, which stands for a frame that must
// turn on nothing and redraw nothing.
struct BitCase {
    const char* frame;  // text from the "S" up to the last blank
    Indicator on;       // the only indicator the frame turns on
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BitCase. With it a failing case is reported by its frame text instead of a dump of the struct's
// bytes.
void PrintTo(const BitCase& c, std::ostream* os) {
    *os << '"' << c.frame << '"';
}

class IndicatorBits : public MonitorFixture, public ::testing::WithParamInterface<BitCase> {
  protected:
    // Names of all indicators that are on, LEDs first and then lamps, each in table order.
    // Comparing this list with a single expected name also proves that no other indicator came on.
    // The casts rely on the enumerators counting from 0 in the order of their tables.
    std::vector<std::string> OnIndicators() const {
        std::vector<std::string> on;
        for (std::size_t i = 0; i < kLedCount; ++i) {
            if (monitor.Indicators()[static_cast<Led>(i)] != 0) {
                on.emplace_back(kLedTable[i].name);
            }
        }
        for (std::size_t i = 0; i < kLampCount; ++i) {
            if (monitor.Indicators()[static_cast<Lamp>(i)] != 0) {
                on.emplace_back(kLampTable[i].name);
            }
        }
        return on;
    }
};

TEST_P(IndicatorBits, TurnOnTheirIndicatorAndRedrawItsArea) {
    FeedFrame(GetParam().frame);
    const Indicator& on = GetParam().on;
    std::vector<std::string> expectedOn;
    std::vector<MemoryDisplay::Invalidation> expectedRedraws;
    // For std::monostate both get_if calls return null, so both expected lists stay empty.
    if (const Led* led = std::get_if<Led>(&on)) {
        const LedInfo& info = kLedTable[static_cast<std::size_t>(*led)];
        expectedOn.emplace_back(info.name);
        expectedRedraws.push_back({false, display.ControlRect(info.controlId)});
    } else if (const Lamp* lamp = std::get_if<Lamp>(&on)) {
        const LampInfo& info = kLampTable[static_cast<std::size_t>(*lamp)];
        expectedOn.emplace_back(info.name);
        const Rect control = display.ControlRect(info.controlId);
        // A lamp redraws a 40 by 40 square from the top left corner of its control, whatever the
        // control's own size, while an LED redraws its control's full rectangle.
        expectedRedraws.push_back(
            {false, {control.left, control.top, control.left + 40, control.top + 40}});
    }
    EXPECT_EQ(OnIndicators(), expectedOn);
    EXPECT_EQ(display.Invalidations(), expectedRedraws);
}

// The digits are hex bytes. In the first two status bytes and in the lamp fields each bit stands
// alone, and Ignition answers to two of them, 01 and 10. The third status byte is one code, not a
// set of bits: 03 lights RemoteTrunkOpen and not RemoteLock with RemoteUnlock, and 05, 06, 08 and
// FF light nothing. Cases such as E0, PC0000000, P0000003F and WAFC set just the bits that have no
// indicator.
INSTANTIATE_TEST_SUITE_P(
    Fields, IndicatorBits,
    ::testing::Values(
        BitCase{"S000000 ", {}}, BitCase{"S010000 ", Led::Ignition},
        BitCase{"S100000 ", Led::Ignition}, BitCase{"S020000 ", Led::FactoryAlarm},
        BitCase{"S040000 ", Led::ClosedByRemote}, BitCase{"S080000 ", Led::KeyInserted},
        BitCase{"SE00000 ", {}}, BitCase{"S000100 ", Led::DriverDoor},
        BitCase{"S000200 ", Led::OtherDoors}, BitCase{"S000400 ", Led::TrunkCover},
        BitCase{"S000800 ", Led::EngineCover}, BitCase{"S001000 ", Led::HandBrake},
        BitCase{"S002000 ", Led::FootBrake}, BitCase{"S004000 ", Led::EngineWorking},
        BitCase{"S008000 ", {}}, BitCase{"S000001 ", Led::RemoteLock},
        BitCase{"S000002 ", Led::RemoteUnlock}, BitCase{"S000003 ", Led::RemoteTrunkOpen},
        BitCase{"S000004 ", Led::RearmSignal}, BitCase{"S000005 ", {}}, BitCase{"S000006 ", {}},
        BitCase{"S000007 ", Led::ModuleAsleep}, BitCase{"S000008 ", {}}, BitCase{"S0000FF ", {}},
        BitCase{"S000000 P01000000 ", Lamp::Stop}, BitCase{"S000000 P02000000 ", Lamp::OilPressure},
        BitCase{"S000000 P04000000 ", Lamp::CoolantTemperature},
        BitCase{"S000000 P08000000 ", Lamp::BrakeSystem},
        BitCase{"S000000 P10000000 ", Lamp::Battery}, BitCase{"S000000 P20000000 ", Lamp::Airbag},
        BitCase{"S000000 PC0000000 ", {}}, BitCase{"S000000 P00010000 ", Lamp::CheckEngine},
        BitCase{"S000000 P00020000 ", Lamp::BulbFailure},
        BitCase{"S000000 P00040000 ", Lamp::TyrePressure},
        BitCase{"S000000 P00080000 ", Lamp::BrakePads},
        BitCase{"S000000 P00100000 ", Lamp::Warning}, BitCase{"S000000 P00200000 ", Lamp::Abs},
        BitCase{"S000000 P00400000 ", Lamp::FuelReserve},
        BitCase{"S000000 P00800000 ", Lamp::Heating},
        BitCase{"S000000 P00000100 ", Lamp::Stability},
        BitCase{"S000000 P00000200 ", Lamp::GlowPlugs},
        BitCase{"S000000 P00000400 ", Lamp::ParticleFilter},
        BitCase{"S000000 P00000800 ", Lamp::Epc}, BitCase{"S000000 P00001000 ", Lamp::SideLights},
        BitCase{"S000000 P00002000 ", Lamp::LowBeam}, BitCase{"S000000 P00004000 ", Lamp::HighBeam},
        BitCase{"S000000 P00008000 ", {}}, BitCase{"S000000 P00000080 ", Lamp::SeatBelt1},
        BitCase{"S000000 P00000040 ", Lamp::SeatBelt2}, BitCase{"S000000 P0000003F ", {}},
        BitCase{"S000000 WA01 ", Lamp::HarvestLamp1}, BitCase{"S000000 WA02 ", Lamp::HarvestLamp2},
        BitCase{"S000000 WAFC ", {}}));

using Flags = MonitorFixture;

TEST_F(Flags, AFieldShorterThanItsLayoutReadsTheBytesAfterIt) {
    // "S01" then the blank and "00": status byte 0 is 01, byte 1 is " 0", byte 2 "0 "...
    FeedFrame("S01 00 ");
    // Only the first byte holds its own two digits, so only its indicator is checked.
    EXPECT_NE(monitor.Indicators()[Led::Ignition], 0);
    // "WA" followed by its blank: the lamp byte is read from " Z", which gives 0x2A.
    FeedFrame("S000000 WA ");
    // 0x2A is 0010 1010 in binary: bit 0, the first lamp, is clear and bit 1, the second, is set.
    EXPECT_EQ(monitor.Indicators()[Lamp::HarvestLamp1], 0);
    EXPECT_NE(monitor.Indicators()[Lamp::HarvestLamp2], 0);
}

TEST_F(Flags, AnUnchangedFieldRequestsNoRedraw) {
    FeedFrame("S0B7F00 P3FFF7FC0 WA03 ");
    // One redraw for each indicator that comes on, counted byte by byte: 0B has three bits with an
    // LED, 7F seven, then 3F six, FF eight, 7F seven, C0 two and WA03 two, 35 in all. The event
    // code is 00, so no pulse adds to the count.
    EXPECT_EQ(display.Invalidations().size(), 3u + 7u + 6u + 8u + 7u + 2u + 2u);
    display.ClearInvalidations();
    FeedFrame("S0B7F00 P3FFF7FC0 WA03 ");
    EXPECT_TRUE(display.Invalidations().empty());
}

TEST_F(Flags, HarvesterLampsFollowTheirBits) {
    FeedFrame("S000000 WA03 ");
    // 03 becomes 02: a bit that is gone turns its lamp off, so flags do not pile up from frame to
    // frame.
    FeedFrame("S000000 WA02 ");
    EXPECT_EQ(monitor.Indicators()[Lamp::HarvestLamp1], 0);
    EXPECT_NE(monitor.Indicators()[Lamp::HarvestLamp2], 0);
}

TEST_F(Flags, ARemoteEventLightsItsLedForOnePulse) {
    FeedFrame("S000001 ");
    EXPECT_NE(monitor.Indicators()[Led::RemoteLock], 0);
    // The map goes from timer id to interval, so timer 300 was started with 500.
    EXPECT_EQ(display.RunningTimers(), (std::map<int, int>{{300, 500}}));

    display.ClearJournal();
    // The expiry stops the timer before it redraws the LED, and the journal comparison below fixes
    // that order.
    monitor.OnTimer(300);
    const Rect led = display.ControlRect(1026);
    EXPECT_EQ(display.Journal(),
              (std::vector<std::string>{"stop timer 300", "redraw " + std::to_string(led.left) +
                                                              "," + std::to_string(led.top) + "," +
                                                              std::to_string(led.right) + "," +
                                                              std::to_string(led.bottom)}));
    EXPECT_EQ(monitor.Indicators()[Led::RemoteLock], 0);
    EXPECT_TRUE(display.RunningTimers().empty());

    // The module keeps sending the code: the next frame lights it again.
    FeedFrame("S000001 ");
    EXPECT_NE(monitor.Indicators()[Led::RemoteLock], 0);
    EXPECT_TRUE(display.TimerRunning(300));
}

TEST_F(Flags, AnotherCodeEndsAPulseAtOnceAndRestartsItsTimer) {
    // Leaves the RemoteLock pulse running, so the next code arrives in the middle of it.
    FeedFrame("S000001 ");
    display.ClearJournal();
    FeedFrame("S000002 ");
    const auto redraw = [this](int id) {
        const Rect r = display.ControlRect(id);
        return "redraw " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    };
    std::vector<std::string> journal = display.Journal();
    // The entry for the receive log comes last in a frame's calls and does not matter here.
    journal.pop_back();  // receive log
    // The new event comes first, then the one it replaces. Switching RemoteLock off also starts
    // timer 300 again, so that timer is still due to expire with its LED already dark.
    EXPECT_EQ(journal, (std::vector<std::string>{"start timer 200 500", redraw(1027),
                                                 "start timer 300 500", redraw(1026)}));
    EXPECT_EQ(monitor.Indicators()[Led::RemoteLock], 0);
    EXPECT_NE(monitor.Indicators()[Led::RemoteUnlock], 0);
}

TEST_F(Flags, TimersEndOnlyTheirOwnPulse) {
    struct Case {
        const char* frame;
        int timerId;
        Led led;
    };
    for (const Case& c :
         {Case{"S000002 ", 200, Led::RemoteUnlock}, Case{"S000001 ", 300, Led::RemoteLock},
          Case{"S000003 ", 400, Led::RemoteTrunkOpen}, Case{"S000004 ", 500, Led::RearmSignal}}) {
        // Code 00 takes away the code of the case before, so each case starts without a remote
        // event.
        FeedFrame("S000000 ");
        FeedFrame(c.frame);
        ASSERT_TRUE(display.TimerRunning(c.timerId));
        // The list holds the four pulse timers and two ids that no case uses, 100 and 600. None of
        // the others may end the pulse under test.
        for (int other : {100, 200, 300, 400, 500, 600}) {
            if (other != c.timerId) {
                monitor.OnTimer(other);
            }
        }
        EXPECT_NE(monitor.Indicators()[c.led], 0) << c.timerId;
        monitor.OnTimer(c.timerId);
        EXPECT_EQ(monitor.Indicators()[c.led], 0) << c.timerId;
        EXPECT_FALSE(display.TimerRunning(c.timerId));
    }
}

TEST_F(Flags, AnUnknownTimerChangesNothing) {
    FeedFrame("S000001 ");
    display.ClearJournal();
    monitor.OnTimer(1);
    monitor.OnTimer(600);
    // An unknown id does not even lead to a stop call, unlike the ids of the pulses.
    EXPECT_TRUE(display.Journal().empty());
}

TEST_F(Flags, SleepReportIsSteadyAndStartsNoTimer) {
    FeedFrame("S000007 ");
    EXPECT_TRUE(monitor.ModuleAsleep());
    // Code 07 shares its byte with the remote events but has no pulse: the flag stays on until a
    // frame brings another code.
    EXPECT_TRUE(display.RunningTimers().empty());
    FeedFrame("S000007 ");
    EXPECT_TRUE(monitor.ModuleAsleep());
    FeedFrame("S000000 ");
    EXPECT_FALSE(monitor.ModuleAsleep());
}

class IgnitionOff : public MonitorFixture {
  protected:
    // Cleared lamps on a diagonal; the lamps that survive the ignition far outside it.
    IgnitionOff() {
        // Counts only the lamps placed on the diagonal, so their squares follow each other without
        // gaps, 5 to the right and 3 down at each step.
        int k = 0;
        for (std::size_t i = 0; i < kLampCount; ++i) {
            const Lamp lamp = static_cast<Lamp>(i);
            const int id = kLampTable[i].controlId;
            if (lamp == Lamp::SideLights || lamp == Lamp::LowBeam || lamp == Lamp::HighBeam ||
                lamp == Lamp::HarvestLamp1 || lamp == Lamp::HarvestLamp2) {
                display.SetControlRect(id, {900 + 50 * static_cast<int>(i), 0, 920, 20});
            } else {
                display.SetControlRect(id, {200 + 5 * k, 100 + 3 * k, 220 + 5 * k, 120 + 3 * k});
                ++k;
            }
        }
        display.SetControlRect(1014, {10, 10, 22, 22});  // Ignition LED
    }
};

TEST_F(IgnitionOff, ClearsTheWarningLampsWithOneRedraw) {
    FeedFrame("S010000 P01FF7FC0 WA01 ");
    display.ClearInvalidations();
    FeedFrame("S000000 ");
    // The ignition LED is redrawn first, then all cleared lamps in one rectangle around their 40
    // by 40 squares. The first square starts at 200,100 and the twentieth, k = 19, at 295,157,
    // which gives 335,197 as the far corner. A surviving lamp in the union would pull its top up
    // to 0.
    EXPECT_EQ(display.Invalidations(),
              (std::vector<MemoryDisplay::Invalidation>{{false, {10, 10, 22, 22}},
                                                        {false, {200, 100, 335, 197}}}));
    const auto& flags = monitor.Indicators();
    EXPECT_EQ(flags[Lamp::Stop], 0);
    EXPECT_EQ(flags[Lamp::Heating], 0);
    EXPECT_EQ(flags[Lamp::SeatBelt1], 0);
    EXPECT_EQ(flags[Lamp::Epc], 0);
    EXPECT_NE(flags[Lamp::SideLights], 0);
    EXPECT_NE(flags[Lamp::LowBeam], 0);
    EXPECT_NE(flags[Lamp::HighBeam], 0);
    EXPECT_NE(flags[Lamp::HarvestLamp1], 0);
}

TEST_F(IgnitionOff, ClearsOnlyOnTheChangeToOff) {
    FeedFrame("S000000 P01000000 ");  // after a reset the ignition is already off
    EXPECT_NE(monitor.Indicators()[Lamp::Stop], 0);
    // The one redraw is that of Stop itself; going from off to off clears no lamps.
    EXPECT_EQ(display.Invalidations().size(), 1u);

    FeedFrame("S010000 ");
    FeedFrame("S000000 P01000000 ");  // clearing first, then the lamp field turns Stop on again
    EXPECT_NE(monitor.Indicators()[Lamp::Stop], 0);
    display.ClearInvalidations();
    // The ignition stays off and the frame has no lamp field, so Stop keeps its state.
    FeedFrame("S000000 ");
    EXPECT_NE(monitor.Indicators()[Lamp::Stop], 0);
    EXPECT_TRUE(display.Invalidations().empty());
}

TEST_F(IgnitionOff, LeavesTheOtherLedsAlone) {
    FeedFrame("S1F7F00 ");
    // From 1F to 0E both bits that light Ignition are gone, 0 and 4, while the three between them
    // stay set.
    FeedFrame("S0E7F00 ");  // bit 4 gone: ignition off, the rest unchanged
    EXPECT_EQ(monitor.Indicators()[Led::Ignition], 0);
    EXPECT_NE(monitor.Indicators()[Led::KeyInserted], 0);
    EXPECT_NE(monitor.Indicators()[Led::EngineWorking], 0);
}

}  // namespace
}  // namespace telvix::test
