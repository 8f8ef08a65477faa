#pragma once

#include <grp.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "session/SessionFormat.h"
#include "tests/process-support/ReadOnlyFolder.h"

namespace telvix::session::test {

using telvix::test::FileNames;
using telvix::test::ReadOnlyFolder;

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    explicit TempFolder(
        const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "telvix-session-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// A folder in memory (/dev/shm) where the machine has one, else the temporary folder: for tests
// of how rows reach the file rather than of what survives a power cut, which every commit's
// two flushes to a disk would make minutes long.
inline std::filesystem::path InMemoryBase() {
    std::error_code ignored;
    const std::filesystem::path shm("/dev/shm");
    return std::filesystem::is_directory(shm, ignored) && ::access(shm.c_str(), W_OK) == 0
               ? shm
               : std::filesystem::temp_directory_path();
}

// One row of a session's events table.
struct StoredRow {
    std::string kind;
    std::string json;
    friend bool operator==(const StoredRow&, const StoredRow&) = default;
};

// The events table in the order of its rows.
inline std::vector<StoredRow> EventRows(const std::string& path) {
    std::vector<StoredRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT kind, json FROM events ORDER BY id", -1, &statement,
                           nullptr);
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))});
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// A received chunk `index` of a synthetic session: 10 ms apart, its bytes telling its index.
inline Chunk NumberedChunk(int index, std::size_t size = 8) {
    using std::chrono::milliseconds;
    Chunk chunk;
    chunk.mono = milliseconds(10 * index);
    chunk.wall = milliseconds(1'797'000'000'000LL + 10 * index);
    chunk.direction = index % 7 == 3 ? Direction::Sent : Direction::Received;
    chunk.bytes.assign(size, static_cast<std::uint8_t>(index));
    chunk.bytes[0] = static_cast<std::uint8_t>(index >> 8);
    return chunk;
}

// What a child process told: whether its work succeeded, and its report.
struct ChildOutcome {
    bool succeeded = false;
    std::string report;
};

// Runs `work` in a child process after `prepare` (which runs there first and tells why it could
// not, empty when it could): what the child does to itself (limits, its user) stays there.
// `work` returns whether it succeeded, with its report.
inline ChildOutcome RunInChild(const std::function<std::string()>& prepare,
                               const std::function<ChildOutcome()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {false, "no pipe"};
    }
    const pid_t child = fork();
    if (child < 0) {
        return {false, "no child"};
    }
    if (child == 0) {
        close(pipeFds[0]);
        const std::string unprepared = prepare();
        const ChildOutcome outcome = unprepared.empty() ? work() : ChildOutcome{false, unprepared};
        (void)!write(pipeFds[1], outcome.report.data(), outcome.report.size());
        _exit(outcome.succeeded ? 0 : 1);
    }
    close(pipeFds[1]);
    ChildOutcome outcome;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        outcome.report.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

// Runs `work` in a child process whose files may not grow beyond `maxFileBytes`: its writes past
// that fail with EFBIG, as they fail on a full disk (SIGXFSZ ignored). The limit does not touch
// the test runner.
inline ChildOutcome RunWithFileSizeLimit(rlim_t maxFileBytes,
                                         const std::function<ChildOutcome()>& work) {
    return RunInChild(
        [maxFileBytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{maxFileBytes, maxFileBytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            return std::string();
        },
        work);
}

// Runs `work` in a child process as a user who owns none of the test's files: the unprivileged
// "nobody" when the tests run as root (whom permissions do not stop), else the test's own user,
// whom a folder's permissions already bind.
inline ChildOutcome RunAsAnotherUser(const std::function<ChildOutcome()>& work) {
    return RunInChild(
        [] {
            constexpr uid_t kNobody = 65534;
            const bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 &&
                                                    setgid(kNobody) == 0 && setuid(kNobody) == 0);
            return dropped ? std::string() : std::string("cannot become another user");
        },
        work);
}

}  // namespace telvix::session::test
