// Events published with their time and queue id in front of the JSON line the monitor prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "publish/EventStamp.h"

namespace telvix::publish {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(EventStampTest, TimesAreUtcWithMilliseconds) {
    const std::pair<long long, const char*> cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1'797'342'014'123, "2026-12-15T13:40:14.123Z"},
        {951'782'400'007, "2000-02-29T00:00:00.007Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& [millis, text] : cases) {
        EXPECT_EQ(IsoUtcMillis(system_clock::time_point(milliseconds(millis))), text);
    }
}

TEST(EventStampTest, TimeAndIdComeFirstAndTheEventStaysAsWritten) {
    const system_clock::time_point time(milliseconds(1'797'342'014'123));
    const std::string line = R"({"event":"crc_error","crc_errors":3})";
    const std::string stamped = StampEvent(line + "\n", time, 42);
    EXPECT_EQ(stamped,
              R"({"time":"2026-12-15T13:40:14.123Z","id":42,"event":"crc_error","crc_errors":3})");
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(stamped);
    json.erase("time");
    json.erase("id");
    EXPECT_EQ(json.dump(), line);
    EXPECT_EQ(StampEvent("{}", time, 1), R"({"time":"2026-12-15T13:40:14.123Z","id":1})");
}

}  // namespace
}  // namespace telvix::publish
