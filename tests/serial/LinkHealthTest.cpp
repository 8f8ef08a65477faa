// Link health on a clock the test sets: the state, the figures, and the stale and receiving
// conditions as the module goes quiet and speaks again.
#include "serial/link/LinkHealth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/display/IndicatorTable.h"
#include "core/model/TelemetrySnapshot.h"

namespace telvix::serial {
namespace {

using namespace std::chrono_literals;

class HealthClock : public core::MonotonicClock {
  public:
    std::chrono::nanoseconds Now() override { return now; }
    std::chrono::nanoseconds now = 500s;
};

class LinkHealthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        health.SetConditionHandler(
            [this](core::LinkCondition condition, const std::string& detail) {
                told.push_back(std::string(core::LinkConditionName(condition)) + ": " + detail);
            });
    }
    void Connect() {
        health.OnLinkStateChanged(LinkState::Opening);
        health.OnLinkStateChanged(LinkState::Connected);
    }
    void Frame() { health.OnFrame(core::FrameEvent{clock.now, "S000000 ", state}); }
    void CrcError() { health.OnCrcError(core::CrcErrorEvent{clock.now, 1, state}); }
    // Time passes in steps of a quarter second, checked as the owner's timer checks.
    void Pass(std::chrono::milliseconds duration) {
        for (auto passed = 0ms; passed < duration; passed += 250ms) {
            clock.now += 250ms;
            health.Check();
        }
    }
    std::string Text() { return HealthStateText(health.Figures()); }

    HealthClock clock;
    core::TelemetrySnapshot state;
    LinkHealth health{clock};
    std::vector<std::string> told;
};

TEST_F(LinkHealthTest, NoFrameForThreeSecondsIsStaleUntilTheNextFrame) {
    EXPECT_EQ(Text(), "stopped");
    health.OnLinkStateChanged(LinkState::Opening);
    EXPECT_EQ(Text(), "opening");
    health.OnLinkStateChanged(LinkState::Connected);
    EXPECT_EQ(Text(), "connected, receiving");
    // Counted from the connection while no frame came yet.
    Pass(2750ms);
    EXPECT_EQ(Text(), "connected, receiving");
    EXPECT_TRUE(told.empty());
    Pass(250ms);
    EXPECT_EQ(Text(), "connected, no frame for 3 s");
    EXPECT_EQ(told, std::vector<std::string>{"stale: no frame for 3 s"});

    for (int second = 0; second < 4; ++second) {
        Frame();
        Pass(1000ms);
    }
    EXPECT_EQ(Text(), "connected, receiving");
    EXPECT_EQ(told.back(), "receiving: frames again");
    Frame();
    Pass(2750ms);
    EXPECT_EQ(Text(), "connected, receiving");
    Pass(1250ms);
    EXPECT_EQ(Text(), "connected, no frame for 4 s");
    // Told once per silent spell, not at every check.
    Pass(5000ms);
    EXPECT_EQ(Text(), "connected, no frame for 9 s");
    // A quiet link's age in whole seconds, as often as its view refreshes it.
    EXPECT_EQ(HealthSummary(health.Figures()),
              "connected, no frame for 9 s \u00b7 0.0 frames/s \u00b7 CRC errors 0% \u00b7 last "
              "frame 9 s "
              "ago");
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(told.back(), "stale: no frame for 3 s");
}

// A check that comes late (a second apart, on a busy machine) tells the condition that was met,
// as one four times a second does.
TEST_F(LinkHealthTest, ALateCheckTellsTheSameStaleCondition) {
    Connect();
    Frame();
    clock.now += 3999ms;
    health.Check();
    EXPECT_EQ(Text(), "connected, no frame for 3 s");
    Frame();
    clock.now += 4500ms;
    health.Check();
    EXPECT_EQ(Text(), "connected, no frame for 4 s");
    EXPECT_EQ(told, (std::vector<std::string>{"stale: no frame for 3 s", "receiving: frames again",
                                              "stale: no frame for 3 s"}));
}

TEST_F(LinkHealthTest, FiguresComeFromTheEventsOfTheirWindows) {
    Connect();
    HealthFigures figures = health.Figures();
    EXPECT_EQ(figures.framesPerSecond, 0.0);
    EXPECT_FALSE(figures.crcErrorShare);
    EXPECT_FALSE(figures.lastFrameAge);

    // A minute at two frames a second, every fourth reception a CRC error.
    for (int i = 0; i < 120; ++i) {
        if (i % 4 == 3) {
            CrcError();
        } else {
            Frame();
        }
        clock.now += 500ms;
    }
    figures = health.Figures();
    EXPECT_NEAR(figures.framesPerSecond, 1.4, 0.001);
    ASSERT_TRUE(figures.crcErrorShare);
    EXPECT_NEAR(*figures.crcErrorShare, 0.25, 0.01);
    ASSERT_TRUE(figures.lastFrameAge);
    EXPECT_EQ(*figures.lastFrameAge, 1000ms);

    // The errors leave the share as their minute runs out.
    for (int i = 0; i < 120; ++i) {
        Frame();
        clock.now += 500ms;
    }
    figures = health.Figures();
    EXPECT_EQ(*figures.crcErrorShare, 0.0);
    EXPECT_NEAR(figures.framesPerSecond, 2.0, 0.001);
    EXPECT_EQ(HealthSummary(figures),
              "connected, receiving \u00b7 2.0 frames/s \u00b7 CRC errors 0% \u00b7 last frame "
              "0.5 s ago");
}

TEST_F(LinkHealthTest, AsleepWaitingAndStoppedAreTheLinksOwnStates) {
    Connect();
    state.leds[static_cast<std::size_t>(core::Led::ModuleAsleep)] = true;
    Frame();
    EXPECT_EQ(Text(), "module asleep");
    state.leds[static_cast<std::size_t>(core::Led::ModuleAsleep)] = false;
    Frame();
    EXPECT_EQ(Text(), "connected, receiving");

    health.OnLinkStateChanged(LinkState::Failed);
    health.SetWaiting(true);
    EXPECT_EQ(Text(), "waiting for the device");
    EXPECT_EQ(HealthSummary(health.Figures()), "waiting for the device");
    // No stale while nothing is connected.
    Pass(5000ms);
    EXPECT_TRUE(told.empty());
    // A reopen that fails keeps the wait.
    health.OnLinkStateChanged(LinkState::Opening);
    EXPECT_EQ(Text(), "waiting for the device");
    health.OnLinkStateChanged(LinkState::Connected);
    EXPECT_EQ(Text(), "connected, receiving");
    health.OnLinkStateChanged(LinkState::Stopped);
    EXPECT_EQ(Text(), "stopped");
}

}  // namespace
}  // namespace telvix::serial
