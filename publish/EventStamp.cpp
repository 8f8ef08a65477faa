/*
 * Puts a time and an id at the front of a JSON object by joining text, without parsing it, so the
 * line must begin with its '{'.
 */
#include "publish/EventStamp.h"

#include "encode/UtcTime.h"

namespace telvix::publish {

std::string IsoUtcMillis(std::chrono::system_clock::time_point time) {
    return encode::FormatUtcMillis(
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()));
}

std::string StampEvent(std::string_view jsonLine, std::chrono::system_clock::time_point time,
                       std::uint64_t id) {
    while (!jsonLine.empty() && (jsonLine.back() == '\n' || jsonLine.back() == '\r')) {
        jsonLine.remove_suffix(1);
    }
    std::string stamped = "{\"time\":\"" + IsoUtcMillis(time) + "\",\"id\":" + std::to_string(id);
    // The writer's object: "{}" takes no comma.
    const std::string_view members = jsonLine.substr(1);
    // For {"a":1} members is "a":1} and brings the closing brace along.
    if (members != "}") {
        stamped += ',';
    }
    stamped += members;
    return stamped;
}

}  // namespace telvix::publish
