/*
 * Declares the option registration and the byte-size parser for MQTT publishing, and holds the
 * help text that explains the feature at length. That text is plain prose with no link to the code
 * that applies the rules, so a change to a default, a command name or a limit has to be repeated
 * in it by hand.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "publish/PublishOptions.h"

namespace telvix::args {
// A forward declaration is enough, as this header only takes a reference to Command.
class Command;
}

namespace telvix::cli {

// The options that publish a monitored vehicle to an MQTT broker.
void AddPublishOptions(args::Command& command, publish::PublishOptions& options);

// A byte count: digits with an optional K, M or G (binary multiples); nothing when not one.
std::optional<std::uint64_t> ParseByteSize(const std::string& text);

// The raw string begins with a line break, so the text starts on a new line after whatever is
// printed before it.
inline constexpr const char* kPublishFooter = R"(
Publishing (--mqtt mqtt://[user@]host[:port]/PREFIX, or mqtts:// for TLS; ports 1883 and
8883 by default): PREFIX/status is "online" (retained; "offline" as the last will),
PREFIX/state the state object as in the JSON lines (retained, on indicator changes and at
most once a second), PREFIX/events every event line with "time" (UTC) and "id" first, QoS 1,
in order. Events wait in a queue on disk while the broker is away and are delivered, oldest
first, once it is back, also after a restart; an event may arrive twice (drop a repeated
"id"). Past --mqtt-queue-size the oldest are dropped and PREFIX/dropped says how many.
The password comes from --mqtt-password-file or TELVIX_MQTT_PASSWORD, never the command line.
The broker keeps one connection per client id (telvix/PREFIX by default): of two monitors
with one id, one ends with status 1 rather than take turns; give each its own PREFIX, or its
own --mqtt-client-id.
--allow-commands takes {"id":..,"command":"read-program"} (or write-program with
"program":"NNN", reset, clear-b, clear-f, clear-d) on PREFIX/command, one at a time and at
most one a second, and answers on PREFIX/command/reply; over plain MQTT only to a broker on
the loopback interface, unless --mqtt-insecure.)";

}  // namespace telvix::cli
