#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "serial/owner/EventQueue.h"
#include "serial/owner/OwnerThreadInvoker.h"

class QSocketNotifier;

namespace telvix::app {

// Carries calls from the worker to the window's thread, where they run in order from its event
// loop. The worker touches nothing of Qt: a call waits in a queue under a standard mutex, and an
// eventfd that the window's thread watches wakes it. So every hand-over is one a race detector
// can follow, which it cannot inside Qt's own event queue.
class WindowThreadCalls {
  public:
    // On the window's thread.
    WindowThreadCalls();
    // Calls still waiting are dropped, which cancels their callers' waits.
    ~WindowThreadCalls();
    WindowThreadCalls(const WindowThreadCalls&) = delete;
    WindowThreadCalls& operator=(const WindowThreadCalls&) = delete;

    // False when no wake-up could be set up; nothing can be carried then.
    bool Ready() const { return m_wakeFd >= 0; }
    // Any thread.
    void Post(std::function<void()> call);
    serial::OwnerThreadInvoker::PostFunction Poster();

  private:
    void RunPosted();

    serial::EventQueue m_calls;
    // Held by a poster from queueing its call until its wake-up is written, and by the
    // destructor before it closes the eventfd: the window's thread may run the call (woken by
    // an earlier write) and end before the poster writes, and a closed descriptor's number can
    // already belong to another file.
    std::mutex m_posting;
    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeUps;
};

}  // namespace telvix::app
