#pragma once

namespace telvix::publish {

// The retained texts a vehicle publishes and its viewers read: on the status topic whether its
// monitor is online, on the commands topic whether it takes commands from viewers.
inline constexpr const char* kOnline = "online";
inline constexpr const char* kOffline = "offline";
inline constexpr const char* kAllowed = "allowed";
inline constexpr const char* kRefused = "refused";

}  // namespace telvix::publish
