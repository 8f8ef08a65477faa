#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace telvix::test {

// The module's end of a pseudo-terminal line, played by the test: writes what the module
// sends, and notes every byte the window puts on the line with the time the reader saw it.
class LineEnd {
  public:
    using Clock = std::chrono::steady_clock;

    struct Seen {
        std::uint8_t byte;
        Clock::time_point at;
        // Which wake-up of the reader took it: bytes taken in one wake-up had all arrived
        // before it, so the time between them says nothing.
        std::size_t wakeUp;
    };

    // `masterFd`: the non-blocking master side; it stays owned by the caller.
    explicit LineEnd(int masterFd) : m_fd(masterFd), m_reader([this] { Read(); }) {}
    ~LineEnd() {
        m_stop = true;
        m_reader.join();
    }
    LineEnd(const LineEnd&) = delete;
    LineEnd& operator=(const LineEnd&) = delete;

    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = write(m_fd, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            } else {
                pollfd entry{m_fd, POLLOUT, 0};
                poll(&entry, 1, 10);
            }
        }
    }

    std::vector<Seen> Received() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::vector<std::uint8_t> ReceivedBytes() const {
        std::vector<std::uint8_t> bytes;
        for (const Seen& seen : Received()) {
            bytes.push_back(seen.byte);
        }
        return bytes;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_seen.size();
    }

  private:
    // One byte per read, each stamped as it is taken, so that the gaps between bytes are seen.
    void Read() {
        for (std::size_t wakeUp = 0; !m_stop; ++wakeUp) {
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, 2) <= 0 || (entry.revents & POLLIN) == 0) {
                continue;
            }
            std::uint8_t byte = 0;
            while (read(m_fd, &byte, 1) == 1) {
                std::lock_guard lock(m_mutex);
                m_seen.push_back({byte, Clock::now(), wakeUp});
            }
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::thread m_reader;
};

}  // namespace telvix::test
