// Garbage at the highest rate the pseudo-terminal carries, for a minute (TELVIX_FLOOD_SECONDS):
// the window's own timer keeps firing on time throughout, nothing breaks, and a valid frame
// afterwards is decoded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "core/protocol/TelemetryFrame.h"
#include "sim/PtyModule.h"
#include "tests/faults/FaultSupport.h"
#include "tests/outcome-support/Succeeded.h"
#include "tests/wait-support/MachinePace.h"

namespace telvix::faults {
namespace {

int FloodSeconds() {
    const char* text = std::getenv("TELVIX_FLOOD_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

// Every byte value, in no order, as fast as the line takes them.
class GarbageWriter {
  public:
    explicit GarbageWriter(int masterFd) : m_fd(masterFd), m_thread([this] { Run(); }) {}
    ~GarbageWriter() { Stop(); }
    GarbageWriter(const GarbageWriter&) = delete;
    GarbageWriter& operator=(const GarbageWriter&) = delete;

    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    std::uint64_t BytesWritten() const { return m_written; }

  private:
    void Run() {
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        std::string chunk(4096, '\0');
        while (!m_stop) {
            for (char& byte : chunk) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                byte = static_cast<char>(state >> 56);
            }
            std::string_view rest = chunk;
            while (!rest.empty() && !m_stop) {
                const ssize_t n = write(m_fd, rest.data(), rest.size());
                if (n > 0) {
                    rest.remove_prefix(static_cast<std::size_t>(n));
                    m_written += static_cast<std::uint64_t>(n);
                } else {
                    pollfd entry{m_fd, POLLOUT, 0};
                    poll(&entry, 1, 10);
                }
            }
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_written{0};
    std::thread m_thread;
};

TEST(GarbageFloodTest, WindowStaysResponsiveAndDecodesAValidFrameAfterwards) {
    const int seconds = FloodSeconds();
    sim::PtyModule line = Required(sim::PtyModule::Open());
    WindowUnderTest test({line.DevicePath()});
    ASSERT_TRUE(test.Connect());

    LatenessProbe probe;
    QElapsedTimer clock;
    clock.start();
    GarbageWriter garbage(line.MasterFd());
    ASSERT_TRUE(
        WaitUntil([&] { return clock.elapsed() >= seconds * 1000; }, seconds * 1000 + 5000));
    // From the last byte on the window has half a second, on a quiet machine, to show the final
    // state and fall idle; on a busy one as much more as the machine gives a bare thread less.
    ::telvix::test::MachinePace pace;
    garbage.Stop();
    const qint64 floodMs = clock.elapsed();
    QElapsedTimer sinceLastByte;
    sinceLastByte.start();
    ASSERT_TRUE(test.WaitForDisplay());
    const qint64 settleMs = sinceLastByte.elapsed();
    const auto settleAllowed = pace.Allow(std::chrono::milliseconds(500));
    EXPECT_LE(settleMs, settleAllowed.count())
        << "a bare thread's work stretched " << pace.Stretch() << " times, its wake-ups up to "
        << pace.WorstLateness().count() << " ms late";
    EXPECT_EQ(test.TextOf(core::ids::kCrcErrors).toInt(), test.counter.rejected);
    const std::uint64_t bytes = garbage.BytesWritten();
    std::cout << "garbage: " << bytes << " bytes in " << floodMs << " ms ("
              << bytes * 1000 / static_cast<std::uint64_t>(floodMs) << " bytes/s), "
              << test.counter.rejected << " CRC errors, " << test.counter.accepted.size()
              << " frames and " << test.counter.replies << " replies by chance; timer at most "
              << probe.MaxLatenessMs() << " ms late (" << probe.LateTicks()
              << " ticks over 50 ms), a bare thread at most " << probe.BareThreadMaxLatenessMs()
              << " ms; settled " << settleMs << " ms after the last byte (allowed "
              << settleAllowed.count() << " ms)\n";
    for (qint64 at : probe.LateAt()) {
        std::cout << "  late tick at " << at << " ms\n";
    }

    EXPECT_GT(bytes, 0u);
    EXPECT_LE(probe.WindowLatenessMs(), 100)
        << "timer " << probe.MaxLatenessMs() << " ms late, a bare thread "
        << probe.BareThreadMaxLatenessMs() << " ms";
    EXPECT_TRUE(test.ConnectedLook());
    EXPECT_TRUE(test.Messages().empty());

    // Whatever frame or reply the garbage left open is finished or overflows on the settling
    // bytes, none of which starts or ends anything. A trailer countdown that an overflowing
    // frame left running may still cut the next frame short, as it would on a real line; the
    // one after it is whole.
    const std::string settle(300, '0');
    const std::string frame = core::EncodeTelemetryFrame("S000000 H0850 J045 ");
    const std::size_t acceptedBefore = test.counter.accepted.size();
    ASSERT_TRUE(WriteAll(line.MasterFd(), settle + frame + frame));
    ASSERT_TRUE(
        WaitUntil([&] { return test.counter.accepted.size() > acceptedBefore; }, kHangGuardMs));
    EXPECT_EQ(test.counter.accepted.back(), frame);
    ASSERT_TRUE(test.WaitForDisplay());
    EXPECT_EQ(test.TextOf(core::ids::kCrcErrors).toInt(), test.counter.rejected);
    EXPECT_EQ(test.TextOf(core::ids::kTacho), "0850");
    EXPECT_EQ(test.TextOf(core::ids::kSpeed), "045");
}

}  // namespace
}  // namespace telvix::faults
