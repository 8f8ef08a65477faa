// When the retained state goes out: at once when an indicator changes, else at most once a
// period with the latest state.
#include <gtest/gtest.h>

#include "publish/StateThrottle.h"

namespace telvix::publish {
namespace {

using namespace std::chrono_literals;
using OrderedJson = nlohmann::ordered_json;

OrderedJson State(int speed, bool lampOn) {
    OrderedJson state;
    state["fields"]["speed"]["text"] = std::to_string(speed);
    state["leds"]["ignition"] = true;
    state["lamps"]["low_fuel"] = lampOn;
    return state;
}

TEST(StateThrottleTest, IndicatorChangesGoAtOnceOtherChangesOncePerPeriod) {
    StateThrottle throttle;
    const StateThrottle::Clock::time_point start{};
    // Offer: state, time, whether it goes out at once.
    const struct {
        OrderedJson state;
        std::chrono::milliseconds at;
        bool atOnce;
    } steps[] = {
        {State(10, false), 0ms, true},     // the first
        {State(11, false), 300ms, false},  // within the period
        {State(12, false), 600ms, false},  // replaces the waiting one
        {State(12, true), 700ms, true},    // a lamp came on
        {State(13, true), 1000ms, false},  // the period restarted at 700 ms
        {State(14, true), 1700ms, true},   // a period after 700 ms
    };
    for (const auto& step : steps) {
        const std::optional<std::string> sent = throttle.Offer(step.state, start + step.at);
        EXPECT_EQ(sent.has_value(), step.atOnce) << step.at.count() << " ms";
        if (sent) {
            EXPECT_EQ(*sent, step.state.dump());
        }
    }
    EXPECT_EQ(throttle.Due(start + 2600ms), std::nullopt);  // nothing waits
    EXPECT_EQ(throttle.Offer(State(15, true), start + 2000ms), std::nullopt);
    EXPECT_EQ(throttle.Due(start + 2600ms), std::nullopt);
    EXPECT_EQ(throttle.Due(start + 2700ms), State(15, true).dump());
    EXPECT_EQ(throttle.Offer(State(16, true), start + 2800ms), std::nullopt);
    EXPECT_EQ(throttle.Flush(), State(16, true).dump());
    EXPECT_EQ(throttle.Flush(), std::nullopt);
    EXPECT_EQ(throttle.Latest(), State(16, true).dump());
}

}  // namespace
}  // namespace telvix::publish
