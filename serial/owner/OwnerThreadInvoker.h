#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace telvix::serial {

// Runs a call on the owner's thread and lets the calling thread wait until it has run: the
// counterpart of a synchronous SendMessage to a window, for any event loop.
//
// The owner constructs it with a function that hands a closure to its event loop from any
// thread, e.g. in Qt
//     [this](std::function<void()> f) { QMetaObject::invokeMethod(this, std::move(f)); }
// (queued, because the caller is another thread). The worker then calls Invoke and blocks until
// the closure has run on the owner's thread.
//
// Shut-down never deadlocks: Shutdown, called on the owner's thread, wakes every waiting Invoke
// at once, and a closure that runs after it does nothing. An event loop that drops a closure
// without running it (its target object is gone) cancels that one call the same way.
class OwnerThreadInvoker {
  public:
    using PostFunction = std::function<void(std::function<void()>)>;

    // `ownerThread` is the thread whose event loop runs the posted closures; by default the
    // constructing thread.
    explicit OwnerThreadInvoker(PostFunction post,
                                std::thread::id ownerThread = std::this_thread::get_id());
    // Shuts down. Destroy it only after every thread that may call Invoke has been joined.
    ~OwnerThreadInvoker();
    OwnerThreadInvoker(const OwnerThreadInvoker&) = delete;
    OwnerThreadInvoker& operator=(const OwnerThreadInvoker&) = delete;

    // Runs `call` on the owner's thread and returns true once it has run there. Returns false,
    // without running it, once Shutdown has begun or when the event loop dropped it. Called on
    // the owner's thread itself, it runs `call` at once: waiting for its own loop would never end.
    bool Invoke(std::function<void()> call);

    // Hands `call` to the owner's thread without waiting for it to run: for news the caller
    // need not see handled before it goes on. It runs there in its turn among the invoked
    // calls, unless Shutdown has begun by then. False, posting nothing, once Shutdown has begun.
    bool Post(std::function<void()> call);

    // Final: no call runs afterwards, waiting callers return false. Idempotent; any thread.
    void Shutdown();
    bool IsShutDown() const;

  private:
    struct State;
    struct PendingCall;
    struct Ticket;

    std::shared_ptr<State> m_state;
    PostFunction m_post;
    std::thread::id m_ownerThread;
};

}  // namespace telvix::serial
