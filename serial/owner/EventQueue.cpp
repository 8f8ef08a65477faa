#include "serial/owner/EventQueue.h"

#include <utility>

namespace telvix::serial {

EventQueue::~EventQueue() {
    std::deque<std::function<void()>> dropped;
    {
        // Waits for a poster still inside Post.
        std::lock_guard lock(m_mutex);
        dropped.swap(m_closures);
    }
    // Destroyed outside the lock: a cancelled call wakes its caller, which may post again.
}

// The notification is given under the lock: the owner's thread may destroy the queue as soon
// as it sees the closure (its event loop ends, the closure dropped unrun), and the destructor
// takes this lock first, so it cannot run while a poster still touches the condition variable.
void EventQueue::Post(std::function<void()> closure) {
    std::lock_guard lock(m_mutex);
    m_closures.push_back(std::move(closure));
    m_posted.notify_one();
}

OwnerThreadInvoker::PostFunction EventQueue::Poster() {
    return [this](std::function<void()> closure) { Post(std::move(closure)); };
}

std::function<void()> EventQueue::Take(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    if (!m_posted.wait_until(lock, deadline, [this] { return !m_closures.empty(); })) {
        return {};
    }
    std::function<void()> closure = std::move(m_closures.front());
    m_closures.pop_front();
    return closure;
}

bool EventQueue::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> closure = Take(deadline);
        if (!closure) {
            return done();
        }
        closure();
    }
    return true;
}

bool EventQueue::RunOne(std::chrono::milliseconds timeout) {
    std::function<void()> closure = Take(std::chrono::steady_clock::now() + timeout);
    if (!closure) {
        return false;
    }
    closure();
    return true;
}

std::size_t EventQueue::RunPending() {
    // Only what is queued now: a streaming worker posts again as soon as one has run.
    const std::size_t queued = Pending();
    std::size_t ran = 0;
    while (ran < queued && RunOne(std::chrono::milliseconds(0))) {
        ++ran;
    }
    return ran;
}

std::size_t EventQueue::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_closures.size();
}

}  // namespace telvix::serial
