#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/sim/LineReader.h"

namespace telvix::test {

// The program side of the simulator's line, as a serial port user would open it.
class PtyPort {
  public:
    explicit PtyPort(const std::string& path)
        : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~PtyPort() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Drops what waits in the port, as a serial port user does once it has set the line up.
    void Clear() { tcflush(m_fd, TCIOFLUSH); }

    bool Write(const std::vector<std::uint8_t>& bytes) {
        return write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Feeds what arrives to the reader until done() holds, the line ends or the time is over.
    // Returns whether done() held.
    bool ReadUntil(LineReader& reader, const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd fd{m_fd, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            std::uint8_t buffer[512];
            const ssize_t count = read(m_fd, buffer, sizeof buffer);
            if (count < 0 && errno == EAGAIN) {
                continue;
            }
            if (count <= 0) {
                m_ended = true;
                return done();
            }
            for (ssize_t i = 0; i < count; ++i) {
                m_received += static_cast<char>(buffer[i]);
                reader.Feed(buffer[i]);
            }
        }
        return true;
    }

    bool Ended() const { return m_ended; }
    const std::string& Received() const { return m_received; }

  private:
    int m_fd;
    bool m_ended = false;
    std::string m_received;
};

inline std::size_t CountFrames(LineReader& reader) {
    std::size_t frames = 0;
    for (const auto& message : reader.Messages()) {
        frames += message.isReply ? 0 : 1;
    }
    return frames;
}

}  // namespace telvix::test
