// The fan-out hands every event to each of its listeners in the order they were added, once
// each, and not to one that was removed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/TelemetryFanOut.h"
#include "core/protocol/MonotonicClock.h"
#include "tests/core/MonitorFixture.h"

namespace telvix::test {
namespace {

// Both listeners write to one log held by reference, so the order between them shows up in it. The
// log must outlive them.
class Journal : public core::TelemetryListener {
  public:
    Journal(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    void OnFrame(const core::FrameEvent&) override { m_log.push_back(m_name + " frame"); }
    void OnCrcError(const core::CrcErrorEvent&) override { m_log.push_back(m_name + " crc"); }
    void OnReply(const core::ReplyEvent&) override { m_log.push_back(m_name + " reply"); }

  private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

TEST(TelemetryFanOutTest, TellsEachListenerOnceInTheOrderAdded) {
    std::vector<std::string> log;
    Journal first("first", log);
    Journal second("second", log);
    core::TelemetryFanOut fanOut;
    fanOut.Add(first);
    fanOut.Add(second);
    fanOut.Add(first);  // already there: still told once

    core::MemoryDisplay display;
    core::TelemetryMonitor monitor(display);
    monitor.ResetDisplay();
    monitor.ResetReceivePosition();
    core::ZeroClock clock;
    monitor.SetListener(fanOut, clock);
    const auto feed = [&monitor](const std::string& bytes) {
        for (char byte : bytes) {
            monitor.OnByteReceived(static_cast<std::uint8_t>(byte));
        }
    };
    // Two events while both listeners are registered, a good frame and one with a wrong CRC, then
    // a good frame after the first was removed. That makes two, two and one entries in the log.
    feed(core::EncodeTelemetryFrame("S000000 H0850 "));
    feed("S000000 H0850 Z0000");
    fanOut.Remove(first);
    feed(core::EncodeTelemetryFrame("S000000 H0851 "));
    // Detaches the fan-out from the monitor before either of them goes out of scope.
    monitor.ClearListener();

    EXPECT_EQ(log, (std::vector<std::string>{"first frame", "second frame", "first crc",
                                             "second crc", "second frame"}));
    fanOut.Remove(second);
    // The first listener was added twice but removed once, so an empty fan-out shows that the
    // second Add left no extra entry behind.
    EXPECT_TRUE(fanOut.Empty());
}

}  // namespace
}  // namespace telvix::test
