/*
 * A deque behind one mutex, which each operation takes for its own duration only.
 */
#include "serial/worker/ByteQueue.h"

namespace telvix::serial {

void ByteQueue::Append(std::uint8_t byte) {
    std::lock_guard lock(m_mutex);
    m_bytes.push_back(byte);
}

// Testing and removing under one lock keeps another thread from emptying the queue in between.
std::optional<std::uint8_t> ByteQueue::TakeFront() {
    std::lock_guard lock(m_mutex);
    if (m_bytes.empty()) {
        return std::nullopt;
    }
    const std::uint8_t byte = m_bytes.front();
    m_bytes.pop_front();
    return byte;
}

void ByteQueue::Clear() {
    std::lock_guard lock(m_mutex);
    m_bytes.clear();
}

std::size_t ByteQueue::Size() const {
    std::lock_guard lock(m_mutex);
    return m_bytes.size();
}

// Size takes the lock, so this must not lock too: the mutex is not recursive.
bool ByteQueue::Empty() const {
    return Size() == 0;
}

}  // namespace telvix::serial
