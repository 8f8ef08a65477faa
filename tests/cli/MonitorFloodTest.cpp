// telvix-cli monitor on a line that a module floods at about 1 MB/s: every frame comes out as
// an event, in order. The writer keeps its pace by the clock; what is judged is completeness.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/protocol/TelemetryFrame.h"
#include "tests/process-support/ChildProcess.h"

namespace telvix::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kFloodPatience = 60s;  // only ever reached when something hangs
constexpr std::size_t kBytesPerSecond = 1000 * 1000;
constexpr auto kFloodTime = 2s;
constexpr auto kWriteStep = 5ms;

// A frame of about 250 bytes whose marker field "X#nnnnnnn#" numbers it; the "Y" field only
// makes it longer (no letter of it opens a frame, so a frame cut by the purge on the open is
// skipped whole).
std::string NumberedFrame(const std::string& number) {
    const std::string filler(200, '7');
    return core::EncodeTelemetryFrame("S000000 H0850 J045 I+021 X#" + number + "# Y" + filler +
                                      " ");
}

std::string Numbered(int sequence) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", sequence);
    return NumberedFrame(digits);
}

// The far end of a raw pseudo-terminal line; the slave stays open here as well.
class FloodLine {
  public:
    FloodLine() {
        if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
            return;
        }
        m_device = ttyname(m_slave);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        termios raw{};
        tcgetattr(m_slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
    }
    // A writer still waiting for room on the line (its reader gone after a failure) gives up.
    ~FloodLine() {
        m_stop = true;
        if (m_writer.joinable()) {
            m_writer.join();
        }
        close(m_slave);
        close(m_master);
    }

    const std::string& Device() const { return m_device; }

    // Waits for room on the line as long as it takes, unless the line is being taken down.
    void Write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size() && !m_stop) {
            const ssize_t count = write(m_master, bytes.data() + done, bytes.size() - done);
            if (count > 0) {
                done += static_cast<std::size_t>(count);
            } else if (count < 0 && errno == EAGAIN) {
                pollfd room{m_master, POLLOUT, 0};
                poll(&room, 1, 50);
            } else {
                return;
            }
        }
    }

    // Writes `stream` from a thread of its own at kBytesPerSecond: each step, what the clock
    // says should be out by then.
    void FloodInBackground(std::string stream) {
        m_writer = std::thread([this, stream = std::move(stream)] {
            const auto start = std::chrono::steady_clock::now();
            std::size_t written = 0;
            while (written < stream.size() && !m_stop) {
                std::this_thread::sleep_for(kWriteStep);
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - start);
                const std::size_t due =
                    std::min<std::size_t>(stream.size(), static_cast<std::size_t>(elapsed.count()) *
                                                             kBytesPerSecond / 1000000);
                Write(stream.substr(written, due - written));
                written = due;
            }
        });
    }

  private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_device;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// The number of a frame event's marker; nothing for any other line.
std::optional<std::string> FrameNumber(const std::string& line) {
    static const std::regex marker("#([0-9]{7}|PROBE..)#");
    std::smatch match;
    if (line.find("frame") == std::string::npos || !std::regex_search(line, match, marker)) {
        return std::nullopt;
    }
    return match[1].str();
}

TEST(MonitorFloodTest, EveryFrameOfAMegabytePerSecondFloodComesOutInOrder) {
    FloodLine line;
    ASSERT_FALSE(line.Device().empty());
    ChildProcess monitor({TELVIX_CLI, "monitor", "--port", line.Device()});

    // Frames written before the monitor has opened (and purged) the port are lost by design:
    // probe until one comes out, then flood.
    std::optional<std::string> first;
    for (auto deadline = std::chrono::steady_clock::now() + kFloodPatience;
         !first && std::chrono::steady_clock::now() < deadline;) {
        line.Write(NumberedFrame("PROBE.."));
        if (const std::optional<std::string> output = monitor.ReadLine(20ms)) {
            first = FrameNumber(*output);
        }
    }
    ASSERT_EQ(first, "PROBE..") << monitor.Errors();

    const int frameCount =
        static_cast<int>(kBytesPerSecond * kFloodTime.count() / Numbered(0).size());
    std::string stream;
    for (int sequence = 0; sequence < frameCount; ++sequence) {
        stream += Numbered(sequence);
    }
    line.FloodInBackground(std::move(stream));

    int expected = 0;
    while (expected < frameCount) {
        const std::optional<std::string> output = monitor.ReadLine(kFloodPatience);
        ASSERT_TRUE(output) << "frame " << expected << " never came; " << monitor.Errors();
        const std::optional<std::string> number = FrameNumber(*output);
        if (!number || *number == "PROBE..") {
            // A late probe's frame may still come out (its state has "crc_errors" too); a
            // rejected frame may not.
            ASSERT_EQ(output->find(R"("event":"crc_error")"), std::string::npos) << *output;
            continue;
        }
        char digits[16];
        std::snprintf(digits, sizeof digits, "%07d", expected);
        ASSERT_EQ(*number, digits) << "a frame was lost or came out of order";
        ++expected;
    }
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.WaitForExit(kFloodPatience), 0) << monitor.Errors();
    EXPECT_EQ(monitor.Errors(), "");
}

}  // namespace
}  // namespace telvix::test
