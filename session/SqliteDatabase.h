#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace telvix::session {

// One open SQLite database. Every call reports failure by its result, with SQLite's message in
// Error(); nothing throws, so a damaged file can never end the program.
class SqliteDatabase {
  public:
    // ReadImmutable reads a file that nothing writes while it is open, as it is: without
    // locks, and without the log and shared memory that reading a write-ahead-log database
    // otherwise opens, makes if need be, and leaves beside it.
    enum class Mode { ReadOnly, ReadImmutable, Create };

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Runs statements that return no rows needed by the caller.
    bool Execute(const std::string& sql);
    // The first column of the first row as an integer; nothing on failure or no row.
    bool QueryInteger(const std::string& sql, std::int64_t& value);

    const std::string& Error() const { return m_error; }
    // SQLite's primary result code of the last failure (0 when none).
    int ErrorCode() const { return m_errorCode; }
    // The system's error number behind the last failure when it was an input/output one (a
    // full disk, a file too large), else 0.
    int SystemError() const { return m_systemError; }
    bool Fail(int code);

    sqlite3* Handle() { return m_db; }

  private:
    sqlite3* m_db = nullptr;
    std::string m_error;
    int m_errorCode = 0;
    int m_systemError = 0;
};

// A prepared statement; rows are stepped through with Step() and read by column.
class SqliteStatement {
  public:
    SqliteStatement(SqliteDatabase& db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Valid() const { return m_stmt != nullptr; }

    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void BindBlob(int index, std::span<const std::uint8_t> bytes);
    // The same without SQLite's copy: the caller keeps the bytes unchanged until the next
    // Reset (a writer's chunks and lines, many a second).
    void BindTextUntilReset(int index, std::string_view text);
    void BindBlobUntilReset(int index, std::span<const std::uint8_t> bytes);

    // Another row is there (true); done or failed (false: see Failed()).
    bool Step();
    bool Failed() const { return m_failed; }
    // Ready for new bindings and another run.
    void Reset();

    std::int64_t Integer(int column) const;
    std::string Text(int column) const;
    // Valid until the next Step, Reset or the statement's end.
    std::span<const std::uint8_t> Blob(int column) const;

  private:
    SqliteDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
};

}  // namespace telvix::session
