/*
 * Creates an empty session file exclusively, first removing an old one if asked to.
 */
#include "session/NewSessionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "session/SessionFormat.h"

namespace telvix::session {

int MakeSessionFile(const std::string& path, ExistingFile existing) {
    if (existing == ExistingFile::Replace) {
        struct stat status {};
        // lstat does not follow links, so a link to a folder is itself replaced.
        if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return EISDIR;
        }
        RemoveSessionFile(path);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    // Reached only once the file is ours: a refused file keeps its companions.
    RemoveSessionCompanions(path);
    return 0;
}

}  // namespace telvix::session
