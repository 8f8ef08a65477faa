#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace telvix::session {

// What the first 100 bytes of a SQLite 3 database tell without opening it (the file format's
// database header): enough to choose how to open it, and to recognise a session that was never
// folded back from its log into the file.
struct SqliteHeader {
    // The database is in write-ahead-log mode: what is committed may lie in its "-wal".
    bool writeAheadLog = false;
    // Pages in the file as its header counts them; 1 for a database still without any table.
    std::uint32_t pages = 0;
    std::uint32_t applicationId = 0;
};

// Whether the file starts as every SQLite 3 database does; false also when it cannot be read.
bool LooksLikeSqliteFile(const std::string& path);

// Nothing when the file cannot be read or does not start as a SQLite 3 database does.
std::optional<SqliteHeader> ReadSqliteHeader(const std::string& path);

}  // namespace telvix::session
