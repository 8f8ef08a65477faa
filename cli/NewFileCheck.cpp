/*
 * Looks at the path itself and then at its folder, and returns the first obstacle found as text,
 * or an empty string.
 */
#include "cli/NewFileCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace telvix::cli {

namespace {

std::string CannotWrite(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

std::string AlreadyExists(const std::string& path) {
    return "'" + path + "' already exists (--overwrite replaces it)";
}

}  // namespace

std::string NewFileRefusal(const std::string& path, bool overwrite) {
    struct stat status {};
    // lstat does not follow a symbolic link, so even a dangling one counts as an existing file.
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            // A directory is refused even with overwrite.
            return CannotWrite(path, EISDIR);
        }
        if (!overwrite) {
            return AlreadyExists(path);
        }
    } else if (errno != ENOENT) {
        return CannotWrite(path, errno);
    }
    // The file is made, or replaced, in its folder.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "drive.telvix" has no parent path, so the current folder is checked.
    if (folder.empty()) {
        folder = std::filesystem::path(".");
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return CannotWrite(path, errno);
    }
    return {};
}

}  // namespace telvix::cli
