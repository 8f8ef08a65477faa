/*
 * Opens a pseudo-terminal pair and moves bytes through its master side, while the code under test
 * uses the slave side by path. The master is non-blocking, so reads and writes that have to wait
 * do so through poll with a time limit. The slave descriptor kept here serves to look at the line:
 * its settings and its pending input are those the port sees, since both belong to the terminal
 * and not to a descriptor. Failing system calls throw, except in the reads, which return what they
 * have.
 */
#include "tests/serial/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <numeric>
#include <stdexcept>
#include <system_error>

namespace telvix::test {
namespace {

// Reads errno, so it has to be called before anything else can overwrite it.
[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    char name[128] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        Fail("openpty");
    }
    m_slavePath = name;
    // DrainFromPort relies on this: its last read returns -1 on an empty queue instead of
    // blocking.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A program the test starts must not hold the line open: closing it is an unplug.
    fcntl(m_master, F_SETFD, FD_CLOEXEC);
    fcntl(m_slave, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
    // A test may have closed the master already; CloseMaster skips a descriptor of -1, so it is
    // not closed twice.
    CloseMaster();
    close(m_slave);
}

// A write may take just part of the bytes, so the loop goes on from where it stopped. EAGAIN adds
// nothing to the count and leads back to poll. The five seconds apply to each wait, not to the
// whole transfer.
void PseudoTerminal::WriteToPort(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd entry{m_master, POLLOUT, 0};
        if (poll(&entry, 1, 5000) <= 0) {
            Fail("pseudo-terminal master not writable");
        }
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EAGAIN) {
            Fail("write to pseudo-terminal master");
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

std::vector<std::uint8_t> PseudoTerminal::ReadFromPort(std::size_t count,
                                                       std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    // Fixed once, so bytes that trickle in do not extend the total wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{m_master, POLLIN, 0};
        // The remaining time is checked before poll, which would wait without limit on a negative
        // value.
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        std::uint8_t buffer[256];
        // Never takes more than was asked for: with a count of 300 the reads are capped at 256 and
        // then at 44 bytes, and further bytes stay queued for the next call.
        const ssize_t n = read(m_master, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::vector<std::uint8_t> PseudoTerminal::DrainFromPort() {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[256];
    ssize_t n = 0;
    while ((n = read(m_master, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

int PseudoTerminal::PendingInput() const {
    int pending = 0;
    if (ioctl(m_slave, TIOCINQ, &pending) != 0) {
        Fail("TIOCINQ");
    }
    return pending;
}

void PseudoTerminal::CloseMaster() {
    if (m_master >= 0) {
        close(m_master);
        // Marks the master as closed, so a second call and the destructor do nothing with it.
        m_master = -1;
    }
}

termios PseudoTerminal::SlaveSettings() const {
    termios settings{};
    if (tcgetattr(m_slave, &settings) != 0) {
        Fail("tcgetattr");
    }
    return settings;
}

void PseudoTerminal::SetSlaveSettings(const termios& settings) {
    if (tcsetattr(m_slave, TCSANOW, &settings) != 0) {
        Fail("tcsetattr");
    }
}

std::vector<std::uint8_t> EveryByteValue() {
    std::vector<std::uint8_t> bytes(256);
    // The 256 elements run from 0 to 255, so the counter wraps just after the last one is stored.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

}  // namespace telvix::test
