#include "EventStamp.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace telvix::publish {

std::string IsoUtcMillis(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch());
    // Floor, so that times before 1970 keep a millisecond part from 0 to 999.
    const auto seconds = floor<std::chrono::seconds>(millis);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    std::ostringstream text;
    text << std::put_time(&utc, "%Y-%m-%dT%H:%M:%S") << '.' << std::setw(3) << std::setfill('0')
         << (millis - seconds).count() << 'Z';
    return text.str();
}

std::string StampEvent(std::string_view jsonLine, std::chrono::system_clock::time_point time,
                       std::uint64_t id) {
    while (!jsonLine.empty() && (jsonLine.back() == '\n' || jsonLine.back() == '\r')) {
        jsonLine.remove_suffix(1);
    }
    std::string stamped = "{\"time\":\"" + IsoUtcMillis(time) + "\",\"id\":" + std::to_string(id);
    // The writer's object: "{}" takes no comma.
    const std::string_view members = jsonLine.substr(1);
    if (members != "}") {
        stamped += ',';
    }
    stamped += members;
    return stamped;
}

}  // namespace telvix::publish
