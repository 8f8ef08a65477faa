#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "serial/owner/OwnerThreadInvoker.h"

namespace telvix::serial {

// A minimal event loop for an owner without a toolkit (the command-line tool, tests): other
// threads post closures, the owner's thread runs them in order.
class EventQueue {
  public:
    EventQueue() = default;
    // Closures still queued are destroyed unrun, which cancels their Invoke calls.
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Any thread.
    void Post(std::function<void()> closure);
    // The post function for an OwnerThreadInvoker; the queue must outlive the invoker's users.
    OwnerThreadInvoker::PostFunction Poster();

    // Owner's thread: runs closures as they arrive until `done` holds (checked before each
    // one). Returns false when `timeout` ran out first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Owner's thread: waits at most `timeout` for one closure and runs it.
    bool RunOne(std::chrono::milliseconds timeout);
    // Owner's thread: runs what was queued when called, without waiting; returns how many ran.
    std::size_t RunPending();

    std::size_t Pending() const;

  private:
    std::function<void()> Take(std::chrono::steady_clock::time_point deadline);

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_closures;
};

}  // namespace telvix::serial
