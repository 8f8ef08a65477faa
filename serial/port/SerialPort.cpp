#include "serial/port/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "serial/port/AccessHelp.h"
#include "serial/port/PortMessages.h"
#include "serial/port/StderrMessageSink.h"
#include "serial/port/SystemReason.h"
#include "serial/port/TermiosSettings.h"

namespace telvix::serial {
namespace {

// Gives the device back: the exclusive mode is a property of the tty, not of this descriptor,
// so it is lifted first or a later open through another descriptor would meet EBUSY.
int ReleaseDevice(int fd) {
    ioctl(fd, TIOCNXCL);
    return close(fd);
}

// One poll with its timeout; an interrupted wait counts as a wait in which nothing happened.
int PollOnce(int fd, short events, std::chrono::milliseconds timeout, short& revents) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    revents = entry.revents;
    if (ready < 0 && errno == EINTR) {
        return 0;
    }
    return ready;
}

// A line held back by hardware flow control would keep close() waiting out the driver's closing
// delay (30 s by default), and the window could not end. Bytes still queued after a short
// grace, longer than a few bytes take at any usual speed, are dropped instead.
void DropStuckOutput(int fd) {
    constexpr auto kGrace = std::chrono::milliseconds(50);
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    int queued = 0;
    while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // Only now: a flush would also take what a pseudo-terminal's far end has not read.
            tcflush(fd, TCOFLUSH);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool IsHangUp(short revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

SerialPort& SerialPort::Instance() {
    static SerialPort port;
    return port;
}

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
    if (m_bOpen.exchange(0) != 0) {
        DropStuckOutput(m_hPort);
        ReleaseDevice(m_hPort);
    }
}

void SerialPort::SetMessageSink(MessageSink* sink) {
    m_messages.store(sink);
}

MessageSink& SerialPort::Messages() const {
    MessageSink* sink = m_messages.load();
    return sink != nullptr ? *sink : StderrMessageSink::Shared();
}

int SerialPort::ReportFailure(const char* message, int error) {
    Messages().ShowMessage(WithSystemReason(message, error));
    return 0;
}

int SerialPort::OpenDevice(const std::string& path, int& error) {
    // Non-blocking, so that a modem line that waits for carrier cannot hold the open.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        error = errno;
        ReleaseDevice(fd);
        return -1;
    }
    return fd;
}

int SerialPort::Open(const PortSettings& settings, const std::string& path) {
    if (IsOpen()) {
        return 0;
    }
    int error = 0;
    const int fd = OpenDevice(path, error);
    if (fd < 0) {
        // What the operator can do about it: join the device's group, close the holder.
        Messages().ShowMessage(std::string(kGetConfigurationProblem) + '\n' +
                               OpenFailureReason(error, path));
        return 0;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        error = errno;
        ReleaseDevice(fd);
        return ReportFailure(kGetConfigurationProblem, error);
    }
    if (!ApplyPortSettings(tio, settings)) {
        ReleaseDevice(fd);
        return ReportFailure(kSetConfigurationProblem, EINVAL);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = errno;
        ReleaseDevice(fd);
        return ReportFailure(kSetConfigurationProblem, error);
    }
    m_hPort = fd;
    m_bOpen.store(1);
    return 1;
}

int SerialPort::Close() {
    if (m_bOpen.exchange(0) != 1) {
        return 0;
    }
    // A descriptor number is reused by the next open anywhere in the process; keeping the old
    // one would let a late Purge act on somebody else's file.
    const int fd = m_hPort;
    m_hPort = -1;
    DropStuckOutput(fd);
    if (ReleaseDevice(fd) != 0) {
        return ReportFailure(kPortCloseProblem, errno);
    }
    return 1;
}

int SerialPort::ReadByte(std::uint8_t& byte, std::uint32_t& count) {
    return ReadBytes(&byte, 1, count);
}

int SerialPort::ReadBytes(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count) {
    count = 0;
    if (!IsOpen()) {
        return ReportFailure(kReadProblem, EBADF);
    }
    short revents = 0;
    const int ready = PollOnce(m_hPort, POLLIN, kReadTimeout, revents);
    if (ready < 0) {
        return ReportFailure(kReadProblem, errno);
    }
    if (ready == 0) {
        return 1;
    }
    // Bytes that arrived before a hang-up are still delivered; the failure comes after them.
    const ssize_t n = read(m_hPort, buffer, capacity);
    if (n > 0) {
        count = static_cast<std::uint32_t>(n);
        return 1;
    }
    if (n == 0) {
        return ReportFailure(kReadProblem, HangUpError());
    }
    const int error = errno;
    if ((error == EAGAIN || error == EINTR) && !IsHangUp(revents)) {
        return 1;
    }
    return ReportFailure(kReadProblem, error == EAGAIN ? HangUpError() : error);
}

std::uint32_t SerialPort::ReadHeldBytes(std::uint8_t* buffer, std::uint32_t capacity) {
    if (!IsOpen()) {
        return 0;
    }
    short revents = 0;
    if (PollOnce(m_hPort, POLLIN, std::chrono::milliseconds(0), revents) <= 0 ||
        (revents & POLLIN) == 0) {
        return 0;
    }
    const ssize_t n = read(m_hPort, buffer, capacity);
    return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

int SerialPort::WriteByte(std::uint8_t value, std::uint32_t& count) {
    count = 0;
    if (!IsOpen()) {
        return ReportFailure(kReadProblem, EBADF);
    }
    short revents = 0;
    const int ready = PollOnce(m_hPort, POLLOUT, kWriteTimeout, revents);
    if (ready < 0) {
        return ReportFailure(kReadProblem, errno);
    }
    if (ready == 0) {
        return 1;
    }
    if (IsHangUp(revents)) {
        return ReportFailure(kReadProblem, HangUpError());
    }
    const ssize_t n = write(m_hPort, &value, 1);
    if (n == 1) {
        count = 1;
        return 1;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return 1;
    }
    return ReportFailure(kReadProblem, n < 0 ? errno : HangUpError());
}

int SerialPort::IsOpen() const {
    return m_bOpen.load();
}

int SerialPort::Purge() {
    return tcflush(m_hPort, TCIOFLUSH) == 0 ? 1 : 0;
}

int SerialPort::FileDescriptor() const {
    return IsOpen() ? m_hPort : -1;
}

}  // namespace telvix::serial
