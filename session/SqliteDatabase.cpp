/*
 * Wraps one SQLite connection and its prepared statements so that failures come back as results. A
 * database is opened first; a statement then borrows its handle, is bound, stepped and read by
 * column, and is reset before another run. What SQLite reports on opening, executing, preparing
 * and stepping goes through SqliteDatabase::Fail, which keeps the last failure in the database; a
 * statement itself holds just a flag. A statement refers to its database and must not outlive it.
 */
#include "session/SqliteDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>

namespace telvix::session {

namespace {

// The path as a "file:" URI, which carries the options a plain name cannot; every byte but the
// few that mean themselves is escaped, so that "?", "#" and "%" in a name stay part of it.
std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path) {
        // isalnum is undefined for a negative char, and the shift below needs a value from 0 to
        // 255 to stay within kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    return uri;
}

}  // namespace

SqliteDatabase::~SqliteDatabase() {
    Close();
}

bool SqliteDatabase::Open(const std::string& path, Mode mode) {
    Close();
    const int flags = mode == Mode::ReadOnly        ? SQLITE_OPEN_READONLY
                      : mode == Mode::ReadImmutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                                                    : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // Only this mode passes SQLITE_OPEN_URI, so only here is the name escaped; the other modes
    // hand the path over as it is.
    const std::string name = mode == Mode::ReadImmutable ? FileUri(path) + "?immutable=1" : path;
    const int result = sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and its message lives there:
        // Fail must read it before Close lets it go.
        Fail(result);
        Close();
        return false;
    }
    // Extended codes tell a full disk from other input/output failures.
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

void SqliteDatabase::Close() {
    if (m_db != nullptr) {
        // With statements still unfinalized, the v2 call defers the real closing until the last of
        // them is finalized, so a statement may be destroyed after Close.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool SqliteDatabase::Execute(const std::string& sql) {
    if (m_db == nullptr) {
        return false;
    }
    const int result = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    // Fail returns false, so recording the error also gives the result.
    return result == SQLITE_OK || Fail(result);
}

bool SqliteDatabase::QueryInteger(const std::string& sql, std::int64_t& value) {
    SqliteStatement statement(*this, sql);
    if (!statement.Step()) {
        // No row is not an error to SQLite, so Fail has not run and the message is set here; a
        // failed step has left its own, which must stay. In either case the caller's value is
        // untouched.
        if (!statement.Failed() && statement.Valid()) {
            m_error = "no result";
        }
        return false;
    }
    value = statement.Integer(0);
    return true;
}

bool SqliteDatabase::Fail(int code) {
    // SQLite keeps the failed call's errno only for some calls; errno itself still holds it.
    const int callerErrno = errno;
    // The low byte of an extended code is its primary one: SQLITE_IOERR_WRITE, 778, gives 10,
    // SQLITE_IOERR.
    m_errorCode = code & 0xff;
    const bool systemFailure =
        m_errorCode == SQLITE_IOERR || m_errorCode == SQLITE_FULL || m_errorCode == SQLITE_CANTOPEN;
    const int recorded = m_db != nullptr ? sqlite3_system_errno(m_db) : 0;
    // The errno SQLite recorded wins over the one saved on entry, and a failure of another kind
    // gives 0, so that a leftover errno is not taken for its cause.
    m_systemError = !systemFailure ? 0 : recorded != 0 ? recorded : callerErrno;
    // The connection's message is more exact but describes its latest error, so it is used only if
    // that has this very code; otherwise the code's general text serves.
    m_error = m_db != nullptr && sqlite3_errcode(m_db) == code ? sqlite3_errmsg(m_db)
                                                               : sqlite3_errstr(code);
    return false;
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const std::string& sql) : m_db(db) {
    if (db.Handle() == nullptr) {
        m_failed = true;
        return;
    }
    // Only the first statement in the text is compiled. Text without any, such as a lone comment,
    // succeeds with a null m_stmt: neither Valid() nor Failed().
    const int result = sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &m_stmt, nullptr);
    if (result != SQLITE_OK) {
        m_db.Fail(result);
        m_failed = true;
    }
}

SqliteStatement::~SqliteStatement() {
    // Finalizing null does nothing, so a statement that was never prepared needs no check.
    sqlite3_finalize(m_stmt);
}

// Parameter indexes start at 1, while the columns read after a step start at 0.
void SqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
}

void SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the caller may drop it at
    // once.
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob must still be a blob, not NULL.
    static const std::uint8_t kEmpty = 0;
    sqlite3_bind_blob(m_stmt, index, bytes.empty() ? &kEmpty : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::BindTextUntilReset(int index, std::string_view text) {
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void SqliteStatement::BindBlobUntilReset(int index, std::span<const std::uint8_t> bytes) {
    // Static because SQLite keeps this pointer after the call; a local would be gone by the time
    // of Step.
    static const std::uint8_t kEmpty = 0;
    sqlite3_bind_blob(m_stmt, index, bytes.empty() ? &kEmpty : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_STATIC);
}

bool SqliteStatement::Step() {
    // A failed step is final: m_failed is not cleared again, so later calls return false without
    // reaching SQLite.
    if (m_stmt == nullptr || m_failed) {
        return false;
    }
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        m_db.Fail(result);
        m_failed = true;
    }
    return false;
}

void SqliteStatement::Reset() {
    if (m_stmt != nullptr) {
        sqlite3_reset(m_stmt);
        // sqlite3_reset alone keeps the bindings; clearing them also drops the pointers given to
        // the UntilReset calls, whose bytes the caller may then change.
        sqlite3_clear_bindings(m_stmt);
    }
}

std::int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteStatement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    // Asked after the text, since fetching that may convert the value, and the size is then the
    // converted text's. Using it keeps any NUL inside the text.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::span<const std::uint8_t> SqliteStatement::Blob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite gives a null pointer for a zero-length blob as for NULL, so both come back as an
    // empty span.
    if (data == nullptr || size <= 0) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
}

}  // namespace telvix::session
