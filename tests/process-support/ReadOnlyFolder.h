#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace telvix::test {

// A folder whose files another user may read but nobody may write, for as long as the object
// lives: the folder 0555, its files 0444. Its permissions come back (0755) at the end, so that
// the folder can be removed by a user whom they would stop.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(std::string path) : m_path(std::move(path)) {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_path)) {
            fs::permissions(entry.path(), fs::perms(0444));
        }
        fs::permissions(m_path, fs::perms(0555));
    }
    ~ReadOnlyFolder() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms(0755), ignored);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether the folder stops "another user" (AsAnotherUser): root may write anywhere, but the
    // other user is then nobody; any other user is the test's own, whom root's exceptions may
    // not stop.
    bool StopsAnotherUser() const { return geteuid() == 0 || access(m_path.c_str(), W_OK) != 0; }

  private:
    std::string m_path;
};

// A program's command line run as a user who owns none of the test's files: the unprivileged
// "nobody" when the tests run as root (whom permissions do not stop), else unchanged, as the
// test's own user, whom a folder's permissions already bind.
inline std::vector<std::string> AsAnotherUser(std::vector<std::string> argv) {
    if (geteuid() == 0) {
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    return argv;
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace telvix::test
