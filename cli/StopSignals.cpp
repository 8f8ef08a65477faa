#include "cli/StopSignals.h"

#include <csignal>

namespace telvix::cli {

StopSignals::StopSignals(serial::EventQueue& queue) {
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    m_waiter = std::thread([this, &queue] { Wait(queue); });
}

StopSignals::~StopSignals() {
    m_closing = true;
    // Directed at the waiter, whose sigwait takes it; nothing else sees it, and no thread ends
    // by it.
    // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
    pthread_kill(m_waiter.native_handle(), SIGTERM);
    m_waiter.join();
}

void StopSignals::Wait(serial::EventQueue& queue) {
    int signal = 0;
    while (sigwait(&m_signals, &signal) == 0 && !m_closing) {
        queue.Post([this] { m_requested = true; });
    }
}

}  // namespace telvix::cli
