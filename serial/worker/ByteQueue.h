#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace telvix::serial {

// First-in first-out bytes waiting to be written to the port: appended on the owner's thread,
// drained on the worker's. Every append and every take holds the queue's own lock, which is
// never held across a port write.
class ByteQueue {
  public:
    void Append(std::uint8_t byte);
    // Removes and returns the front byte, if any.
    std::optional<std::uint8_t> TakeFront();
    void Clear();
    std::size_t Size() const;
    bool Empty() const;

  private:
    mutable std::mutex m_mutex;
    std::deque<std::uint8_t> m_bytes;
};

}  // namespace telvix::serial
