/*
 * Builds a recording's opening metadata from the caller's values and from what the system tells of
 * its host name and time zone.
 */
#include "session/HostMetadata.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>

#include "encode/UtcTime.h"

namespace telvix::session {

namespace {

// The array starts zeroed and its last byte is never offered to gethostname, so even a cut name
// ends in a null. On failure the name is empty.
std::string HostName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    return name.data();
}

}  // namespace

std::string LocalTimeZone(std::chrono::nanoseconds when) {
    const std::time_t seconds =
        static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(when).count());
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    const long offset = local.tm_gmtoff;
    // The sign is taken off before dividing, so hours and minutes both print positive: -12600
    // seconds gives 210 minutes, thus "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld %s", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60, local.tm_zone != nullptr ? local.tm_zone : "");
    return text;
}

std::vector<MetadataEntry> RecordingMetadata(const std::string& telvixVersion,
                                             const std::string& port, const std::string& device,
                                             std::chrono::nanoseconds startWall,
                                             const std::string& notes) {
    // The zone is looked up for the start time, not for now, so summer time matches the start.
    return {
        {key::kTelvixVersion, telvixVersion},
        {key::kPort, port},
        {key::kDevice, device},
        {key::kStartUtc, encode::FormatUtcMillis(startWall)},
        {key::kTimeZone, LocalTimeZone(startWall)},
        {key::kHost, HostName()},
        {key::kNotes, notes},
    };
}

}  // namespace telvix::session
