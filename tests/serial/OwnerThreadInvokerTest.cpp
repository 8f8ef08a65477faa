#include "serial/owner/OwnerThreadInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "serial/owner/EventQueue.h"
#include "tests/wait-support/WaitFor.h"

namespace telvix::serial {
namespace {

using namespace std::chrono_literals;

// A caller on its own thread, standing for the worker.
class Caller {
  public:
    template <typename Call>
    explicit Caller(Call call) : m_thread([this, call] { m_result = call(); }) {}
    ~Caller() { Join(); }

    std::optional<bool> Join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_result;
    }

  private:
    std::optional<bool> m_result;
    std::thread m_thread;
};

TEST(OwnerThreadInvokerTest, RunsTheCallOnTheOwnerThreadAndReturnsAfterIt) {
    EventQueue queue;
    OwnerThreadInvoker invoker(queue.Poster());
    std::thread::id ranOn;
    int effect = 0;
    std::atomic<int> effectSeenByCaller{-1};

    Caller caller([&] {
        const bool ran = invoker.Invoke([&] {
            ranOn = std::this_thread::get_id();
            effect = 42;
        });
        effectSeenByCaller = effect;
        return ran;
    });
    ASSERT_TRUE(queue.RunOne(10s));

    EXPECT_EQ(caller.Join(), true);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(effectSeenByCaller, 42);
}

TEST(OwnerThreadInvokerTest, CallFromTheOwnerThreadRunsAtOnce) {
    bool posted = false;
    OwnerThreadInvoker invoker([&](std::function<void()>) { posted = true; });
    bool ran = false;
    EXPECT_TRUE(invoker.Invoke([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(posted);
}

TEST(OwnerThreadInvokerTest, ShutdownReleasesTheWaitingCallerAndTheCallNeverRuns) {
    EventQueue queue;
    OwnerThreadInvoker invoker(queue.Poster());
    bool ran = false;
    Caller caller([&] { return invoker.Invoke([&] { ran = true; }); });
    ASSERT_TRUE(test::WaitFor([&] { return queue.Pending() == 1; }));

    invoker.Shutdown();
    EXPECT_EQ(caller.Join(), false);
    queue.RunPending();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(invoker.Invoke([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(OwnerThreadInvokerTest, CallDroppedByTheEventLoopReleasesTheCaller) {
    auto queue = std::make_unique<EventQueue>();
    OwnerThreadInvoker invoker(queue->Poster());
    bool ran = false;
    Caller caller([&] { return invoker.Invoke([&] { ran = true; }); });
    ASSERT_TRUE(test::WaitFor([&] { return queue->Pending() == 1; }));

    queue.reset();
    EXPECT_EQ(caller.Join(), false);
    EXPECT_FALSE(ran);
}

// The owner may destroy its queue the moment it sees a closure arrive (its event loop ends and
// drops it). Many rounds, because the window between the poster's queueing and the end of its
// Post is short; a race detector reports any touch of the destroyed queue.
TEST(EventQueueTest, QueueDestroyedAsSoonAsAClosureArrivesIsNotTouchedByThePoster) {
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        auto queue = std::make_unique<EventQueue>();
        EventQueue* const target = queue.get();
        std::thread poster([target] { target->Post([] {}); });
        while (target->Pending() == 0) {
            std::this_thread::yield();
        }
        queue.reset();
        poster.join();
    }
}

}  // namespace
}  // namespace telvix::serial
