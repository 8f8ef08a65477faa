#pragma once

#include <pthread.h>

#include <atomic>
#include <thread>

#include "serial/owner/EventQueue.h"

namespace telvix::cli {

// Turns Ctrl+C (SIGINT) and SIGTERM into a request the owner loop sees, so that the tool can
// end cleanly (close the port, flush a recording) instead of dying on the spot.
//
// Construct it before any other thread exists: it blocks both signals for the whole process
// (threads inherit the mask) and takes them with sigwait on a thread of its own, which posts
// to the loop. They stay blocked after it is destroyed; the process is about to end then.
class StopSignals {
  public:
    explicit StopSignals(serial::EventQueue& queue);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Owner's thread: a stop signal arrived (its closure has run).
    bool Requested() const { return m_requested; }

  private:
    void Wait(serial::EventQueue& queue);

    sigset_t m_signals{};
    std::atomic<bool> m_closing{false};
    bool m_requested = false;
    std::thread m_waiter;
};

}  // namespace telvix::cli
