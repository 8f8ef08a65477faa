#include "app/link/WindowThreadCalls.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

namespace telvix::app {

WindowThreadCalls::WindowThreadCalls() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_wakeFd < 0) {
        return;
    }
    m_wakeUps = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
    QObject::connect(m_wakeUps.get(), &QSocketNotifier::activated, m_wakeUps.get(),
                     [this] { RunPosted(); });
}

WindowThreadCalls::~WindowThreadCalls() {
    m_wakeUps.reset();
    const std::lock_guard lock(m_posting);
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
        m_wakeFd = -1;
    }
}

void WindowThreadCalls::Post(std::function<void()> call) {
    const std::lock_guard lock(m_posting);
    m_calls.Post(std::move(call));
    if (m_wakeFd < 0) {
        return;
    }
    const std::uint64_t one = 1;
    // The counter only saturates far beyond any backlog; a full one still wakes the reader.
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

serial::OwnerThreadInvoker::PostFunction WindowThreadCalls::Poster() {
    return [this](std::function<void()> call) { Post(std::move(call)); };
}

// The wake-up is taken first: a call posted while these run (from inside a nested event loop
// of one of them, say) wakes this again.
void WindowThreadCalls::RunPosted() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(m_wakeFd, &count, sizeof count);
    m_calls.RunPending();
}

}  // namespace telvix::app
