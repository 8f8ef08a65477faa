#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvix::publish {

// A wall-clock time as ISO 8601 in UTC with milliseconds: "2026-12-15T13:40:14.123Z".
std::string IsoUtcMillis(std::chrono::system_clock::time_point time);

// An event's JSON object line (as JsonEventWriter writes it, with or without its line break)
// with "time" and the queue's "id" put first, so that subscribers read when it happened and can
// drop an event they already have.
std::string StampEvent(std::string_view jsonLine, std::chrono::system_clock::time_point time,
                       std::uint64_t id);

}  // namespace telvix::publish
