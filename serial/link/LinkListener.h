#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace telvix::serial {

// Where a link session stands, as its owner sees it.
enum class LinkState {
    Stopped,    // no port in use; Start may open one
    Opening,    // Start was given; the worker is opening the port
    Connected,  // the port is open, purged and read
    Failed,     // an open or a read failed (already reported); a read failure is followed by
                // the close of the port, and so by Stopped
};

// The owner's side of a LinkSession. Every call runs on the owner's thread, while the worker
// waits for it to return; a listener must never wait for the worker.
class LinkListener {
  public:
    virtual ~LinkListener() = default;

    // The state the session has just entered; called only when it changes.
    virtual void OnLinkStateChanged(LinkState state) = 0;
    // Bytes read from the port, in arrival order, at least one. `readAt` is the session
    // clock's time when they were handed over. The span is valid only during the call.
    virtual void OnBytesReceived(std::span<const std::uint8_t> bytes,
                                 std::chrono::nanoseconds readAt) = 0;
};

}  // namespace telvix::serial
