#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvix::sim {

// Cuts a raw capture into pieces that each end where a receiver would be idle again: after a
// telemetry frame's last CRC digit, after a six-byte reply, after a frame given up as too long,
// or after a long run of noise outside any frame. Replies to commands may then go between two
// pieces without landing inside a frame. The pieces put together give the capture back
// unchanged, and none is longer than a frame after a run of noise, whatever the capture holds.
class FrameEndSplitter {
  public:
    // Takes the capture's next byte; returns the piece it completes, if it completes one.
    std::optional<std::string> Add(char byte);
    // What is left after the capture's last byte (an unfinished piece), and starts afresh.
    std::string TakeRest();

  private:
    // Returns true when the receiver is idle after this byte and was not before it.
    bool EndsFrameAfter(unsigned char byte);
    bool Idle() const { return m_replyBytes == 0 && m_frameBytes == 0; }

    std::string m_piece;
    std::size_t m_replyBytes = 0;
    std::size_t m_frameBytes = 0;
    int m_trailer = 0;
};

// The pieces of a whole capture held in memory (see FrameEndSplitter).
std::vector<std::string> SplitAtFrameEnds(std::string_view capture);

}  // namespace telvix::sim
