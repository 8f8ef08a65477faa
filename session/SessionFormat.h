#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace telvix::session {

// The layout of a session file, described for other tools in docs/session-format.md.

// The version this build writes and the newest it reads; kept in PRAGMA user_version and in the
// metadata's format_version. Version 1 kept the whole state in every frame event; version 2
// keeps it in key frames only, and what changed in the others. Both are read.
constexpr int kFormatVersion = 2;
// PRAGMA application_id of every session file: "Telv" in ASCII. A SQLite database without it is
// some other program's file.
constexpr std::int32_t kApplicationId = 0x54656C76;
// A file's contents are committed at most this often, so a crash loses at most this much.
constexpr std::chrono::milliseconds kCommitPeriod{200};

// The metadata keys.
namespace key {
inline constexpr const char* kFormatVersion = "format_version";
inline constexpr const char* kTelvixVersion = "telvix_version";
inline constexpr const char* kPort = "port";
inline constexpr const char* kDevice = "device";
// The identity of a port that discovery knows (udev): what finds the same device again.
inline constexpr const char* kDeviceVendorProduct = "device_vendor_product";
inline constexpr const char* kDeviceSerial = "device_serial";
inline constexpr const char* kDeviceModel = "device_model";
inline constexpr const char* kDeviceIdPath = "device_id_path";
inline constexpr const char* kStartUtc = "start_utc";
inline constexpr const char* kTimeZone = "time_zone";
inline constexpr const char* kHost = "host";
inline constexpr const char* kNotes = "notes";
inline constexpr const char* kDroppedChunks = "dropped_chunks";
inline constexpr const char* kDroppedBytes = "dropped_bytes";
inline constexpr const char* kDroppedUntilUtc = "dropped_until_utc";
}  // namespace key

// Which way a chunk of bytes went over the line.
enum class Direction { Received, Sent };
const char* DirectionName(Direction direction);  // "rx" or "tx"

// One run of bytes as the link handed it over.
struct Chunk {
    std::chrono::nanoseconds mono{};  // monotonic time since the session's start
    std::chrono::nanoseconds wall{};  // wall-clock time since the Unix epoch (UTC)
    Direction direction = Direction::Received;
    std::vector<std::uint8_t> bytes;
};

// One metadata entry, in the order they are listed.
struct MetadataEntry {
    std::string key;
    std::string value;
};

// The statements that create an empty session of kFormatVersion.
std::string SchemaSql();

// Removes a session file with the companions SQLite keeps beside it (write-ahead log, shared
// memory, rollback journal), those that are there.
void RemoveSessionFile(const std::string& path);
// The companions alone.
void RemoveSessionCompanions(const std::string& path);

}  // namespace telvix::session
