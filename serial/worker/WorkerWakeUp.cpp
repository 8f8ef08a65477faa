#include "serial/worker/WorkerWakeUp.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace telvix::serial {

WorkerWakeUp::WorkerWakeUp() : m_eventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WorkerWakeUp::~WorkerWakeUp() {
    if (m_eventFd >= 0) {
        close(m_eventFd);
    }
}

bool WorkerWakeUp::IsValid() const {
    return m_eventFd >= 0;
}

void WorkerWakeUp::Signal() {
    if (m_eventFd < 0 || !m_armed.exchange(false)) {
        return;
    }
    const std::uint64_t one = 1;
    // Fails only when the counter is about to overflow, and then it is readable already.
    [[maybe_unused]] const ssize_t n = write(m_eventFd, &one, sizeof one);
}

void WorkerWakeUp::Arm() {
    m_armed.store(true);
}

void WorkerWakeUp::Disarm() {
    m_armed.store(false);
}

short WorkerWakeUp::Sleep(int fd, int timeoutMs) {
    // poll skips an entry with a negative descriptor, so "no port" needs no second shape.
    pollfd entries[2] = {{m_eventFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = poll(entries, 2, timeoutMs);
    m_armed.store(false);
    if (ready <= 0) {
        // Interrupted: the caller looks at everything again, as after a signal.
        return 0;
    }
    if (entries[0].revents != 0) {
        Drain();
    }
    return entries[1].revents;
}

void WorkerWakeUp::Drain() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(m_eventFd, &count, sizeof count);
}

}  // namespace telvix::serial
