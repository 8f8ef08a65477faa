#include "serial/owner/OwnerThreadInvoker.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace telvix::serial {

struct OwnerThreadInvoker::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool shutDown = false;
};

// One call on its way to the owner's thread. Shared by the waiting caller and the closure in the
// event loop, so whichever of them ends last does not read freed memory.
struct OwnerThreadInvoker::PendingCall {
    PendingCall(std::shared_ptr<State> s, std::function<void()> c)
        : state(std::move(s)), call(std::move(c)) {}

    void RunOnOwnerThread() {
        {
            std::lock_guard lock(state->mutex);
            if (finished || state->shutDown) {
                finished = true;
                return;
            }
        }
        call();
        Finish(true);
    }

    void Finish(bool didRun) {
        {
            std::lock_guard lock(state->mutex);
            if (finished && !didRun) {
                return;
            }
            ran = didRun;
            finished = true;
        }
        state->changed.notify_all();
    }

    std::shared_ptr<State> state;
    std::function<void()> call;
    bool finished = false;  // guarded by state->mutex
    bool ran = false;       // guarded by state->mutex
};

// The closure's share of a call: when the event loop destroys the closure without running it,
// the waiting caller must hear of it instead of waiting for ever.
struct OwnerThreadInvoker::Ticket {
    explicit Ticket(std::shared_ptr<PendingCall> p) : pending(std::move(p)) {}
    ~Ticket() { pending->Finish(false); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    std::shared_ptr<PendingCall> pending;
};

OwnerThreadInvoker::OwnerThreadInvoker(PostFunction post, std::thread::id ownerThread)
    : m_state(std::make_shared<State>()), m_post(std::move(post)), m_ownerThread(ownerThread) {}

OwnerThreadInvoker::~OwnerThreadInvoker() {
    Shutdown();
}

bool OwnerThreadInvoker::Invoke(std::function<void()> call) {
    const std::shared_ptr<State> state = m_state;
    if (std::this_thread::get_id() == m_ownerThread) {
        if (IsShutDown()) {
            return false;
        }
        call();
        return true;
    }
    auto pending = std::make_shared<PendingCall>(state, std::move(call));
    if (IsShutDown()) {
        return false;
    }
    m_post([ticket = std::make_shared<Ticket>(pending)] { ticket->pending->RunOnOwnerThread(); });

    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return pending->finished || state->shutDown; });
    return pending->ran;
}

bool OwnerThreadInvoker::Post(std::function<void()> call) {
    if (IsShutDown()) {
        return false;
    }
    m_post([state = m_state, call = std::move(call)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->shutDown) {
                return;
            }
        }
        call();
    });
    return true;
}

void OwnerThreadInvoker::Shutdown() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->shutDown = true;
    }
    m_state->changed.notify_all();
}

bool OwnerThreadInvoker::IsShutDown() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->shutDown;
}

}  // namespace telvix::serial
