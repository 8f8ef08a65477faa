/*
 * Supplies the SQL that sets up an empty session, and removes a session's files from disk.
 */
#include "session/SessionFormat.h"

#include <filesystem>
#include <system_error>

namespace telvix::session {

const char* DirectionName(Direction direction) {
    return direction == Direction::Sent ? "tx" : "rx";
}

// The direction CHECK accepts just the names DirectionName returns, so the two must change
// together. The time indexes serve the reader's range queries and its lookups of the first and
// last chunk.
std::string SchemaSql() {
    return "PRAGMA application_id = " + std::to_string(kApplicationId) +
           ";"
           "PRAGMA user_version = " +
           std::to_string(kFormatVersion) +
           ";"
           "CREATE TABLE metadata(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
           "CREATE TABLE chunks(id INTEGER PRIMARY KEY, mono_ns INTEGER NOT NULL,"
           " wall_ns INTEGER NOT NULL, direction TEXT NOT NULL CHECK(direction IN ('rx','tx')),"
           " bytes BLOB NOT NULL);"
           "CREATE INDEX chunks_by_time ON chunks(mono_ns);"
           "CREATE TABLE events(id INTEGER PRIMARY KEY, mono_ns INTEGER NOT NULL,"
           " wall_ns INTEGER NOT NULL, kind TEXT NOT NULL, json TEXT NOT NULL);"
           "CREATE INDEX events_by_time ON events(mono_ns);";
}

void RemoveSessionFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    RemoveSessionCompanions(path);
}

// Suffixes go after the whole name, extension included: "s.db" gives "s.db-wal". Errors, such as
// an absent file, are passed over, and the caller is not told.
void RemoveSessionCompanions(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path + suffix, ignored);
    }
}

}  // namespace telvix::session
