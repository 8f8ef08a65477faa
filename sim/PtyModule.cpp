#include "sim/PtyModule.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace telvix::sim {

namespace {

[[noreturn]] void ThrowLastError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void MakeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        ThrowLastError("tcgetattr");
    }
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        ThrowLastError("tcsetattr");
    }
}

}  // namespace

PtyModule::PtyModule() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0) {
        ThrowLastError("posix_openpt");
    }
    try {
        if (grantpt(m_master) != 0) {
            ThrowLastError("grantpt");
        }
        if (unlockpt(m_master) != 0) {
            ThrowLastError("unlockpt");
        }
        char name[128];
        if (const int error = ptsname_r(m_master, name, sizeof name); error != 0) {
            throw std::system_error(error, std::generic_category(), "ptsname_r");
        }
        m_devicePath = name;
        m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_slave < 0) {
            ThrowLastError("open pseudo-terminal device");
        }
        MakeRaw(m_slave);
    } catch (...) {
        if (m_slave >= 0) {
            close(m_slave);
        }
        close(m_master);
        throw;
    }
}

PtyModule::~PtyModule() {
    StopWatchingOpens();
    close(m_slave);
    close(m_master);
}

void PtyModule::WatchOpens() {
    if (m_opens >= 0) {
        return;
    }
    m_opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_opens < 0) {
        ThrowLastError("inotify_init1");
    }
    if (inotify_add_watch(m_opens, m_devicePath.c_str(), IN_OPEN) < 0) {
        const int error = errno;
        StopWatchingOpens();
        throw std::system_error(error, std::generic_category(), "inotify_add_watch");
    }
}

void PtyModule::StopWatchingOpens() {
    if (m_opens >= 0) {
        close(m_opens);
        m_opens = -1;
    }
}

std::size_t PtyModule::UnreadBytes() const {
    int count = 0;
    if (ioctl(m_slave, FIONREAD, &count) != 0 || count < 0) {
        return 0;
    }
    return static_cast<std::size_t>(count);
}

}  // namespace telvix::sim
