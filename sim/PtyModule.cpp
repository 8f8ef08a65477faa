/*
 * Creates a pseudo-terminal pair and owns its descriptors. Open makes the master, then OpenSlave
 * unlocks, names, opens and configures the slave. A descriptor of -1 means "not held", which lets
 * Close run on an object that is half opened, moved from or already closed. An inotify watch on
 * the device path can be added later to report programs opening the port.
 */
#include "sim/PtyModule.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace telvix::sim {

namespace {

// The call that failed and the system's reason, as the user is told it.
core::Outcome CallFailed(const char* what, int error) {
    return core::Outcome::Failure(std::string(what) + ": " + std::strerror(error), error);
}

core::Outcome MakeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        return CallFailed("tcgetattr", errno);
    }
    // Without this the terminal layer would echo input, wait for whole lines and act on control
    // bytes such as 0x03.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    // A pseudo-terminal does not slow bytes to this speed; it is only what a program reading the
    // settings sees.
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        return CallFailed("tcsetattr", errno);
    }
    return core::Outcome::Ok();
}

}  // namespace

core::OutcomeOf<PtyModule> PtyModule::Open() {
    PtyModule pty;
    pty.m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (pty.m_master < 0) {
        return CallFailed("posix_openpt", errno);
    }
    // On failure the local pty is destroyed, which closes whatever was opened so far.
    if (core::Outcome opened = pty.OpenSlave(); !opened) {
        return opened;
    }
    return pty;
}

core::Outcome PtyModule::OpenSlave() {
    // Granting and unlocking come before the open below, since a locked slave cannot be opened.
    if (grantpt(m_master) != 0) {
        return CallFailed("grantpt", errno);
    }
    if (unlockpt(m_master) != 0) {
        return CallFailed("unlockpt", errno);
    }
    char name[128];
    // Here the error number is the return value, so errno is not consulted.
    if (const int error = ptsname_r(m_master, name, sizeof name); error != 0) {
        return CallFailed("ptsname_r", error);
    }
    m_devicePath = name;
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_slave < 0) {
        return CallFailed("open pseudo-terminal device", errno);
    }
    return MakeRaw(m_slave);
}

PtyModule::~PtyModule() {
    Close();
}

// The source is left with -1 everywhere, so its destructor cannot close descriptors that now
// belong to this object.
PtyModule::PtyModule(PtyModule&& other) noexcept
    : m_master(std::exchange(other.m_master, -1)),
      m_slave(std::exchange(other.m_slave, -1)),
      m_opens(std::exchange(other.m_opens, -1)),
      m_devicePath(std::move(other.m_devicePath)) {}

PtyModule& PtyModule::operator=(PtyModule&& other) noexcept {
    if (this != &other) {
        Close();
        m_master = std::exchange(other.m_master, -1);
        m_slave = std::exchange(other.m_slave, -1);
        m_opens = std::exchange(other.m_opens, -1);
        m_devicePath = std::move(other.m_devicePath);
    }
    return *this;
}

void PtyModule::Close() {
    StopWatchingOpens();
    for (int* fd : {&m_slave, &m_master}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

core::Outcome PtyModule::WatchOpens() {
    if (m_opens >= 0) {
        return core::Outcome::Ok();
    }
    m_opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_opens < 0) {
        return CallFailed("inotify_init1", errno);
    }
    // Only openings from here on are reported; the slave opened in OpenSlave came earlier and does
    // not count.
    if (inotify_add_watch(m_opens, m_devicePath.c_str(), IN_OPEN) < 0) {
        // Saved first, because the close in StopWatchingOpens may overwrite errno.
        const int error = errno;
        StopWatchingOpens();
        return CallFailed("inotify_add_watch", error);
    }
    return core::Outcome::Ok();
}

void PtyModule::StopWatchingOpens() {
    if (m_opens >= 0) {
        close(m_opens);
        m_opens = -1;
    }
}

std::size_t PtyModule::UnreadBytes() const {
    int count = 0;
    // Asked of the slave, whose input queue holds what the master wrote. A failed query counts as
    // nothing unread.
    if (ioctl(m_slave, FIONREAD, &count) != 0 || count < 0) {
        return 0;
    }
    return static_cast<std::size_t>(count);
}

}  // namespace telvix::sim
