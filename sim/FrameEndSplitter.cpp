#include "sim/FrameEndSplitter.h"

#include <cstdint>

namespace telvix::sim {

namespace {

constexpr std::size_t kReplyLength = 6;
constexpr std::size_t kLongestFrame = 260;  // a receiver gives up on a frame after this many bytes
constexpr int kTrailerCount = 5;            // the "Z" and its four CRC digits

// Follows the stream as a receiver would and says where it becomes idle again.
class FrameTracker {
  public:
    // Returns true when the receiver is idle after this byte and was not before it.
    bool EndsAfter(std::uint8_t byte) {
        if (m_replyBytes > 0) {
            if (++m_replyBytes < kReplyLength) {
                return false;
            }
            m_replyBytes = 0;
            return true;
        }
        if (m_frameBytes == 0) {
            if (byte == 0xB6) {
                m_replyBytes = 1;
            } else if (byte == 'S') {
                m_frameBytes = 1;
            }
            return false;
        }
        ++m_frameBytes;
        if (byte == 'Z') {
            m_trailer = kTrailerCount;
        }
        if (m_trailer > 0 && --m_trailer == 0) {
            m_frameBytes = 0;
            return true;
        }
        if (m_frameBytes > kLongestFrame) {
            m_frameBytes = 0;
            return true;
        }
        return false;
    }

  private:
    std::size_t m_replyBytes = 0;
    std::size_t m_frameBytes = 0;
    int m_trailer = 0;
};

}  // namespace

std::vector<std::string> SplitAtFrameEnds(std::string_view capture) {
    std::vector<std::string> pieces;
    FrameTracker tracker;
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        if (tracker.EndsAfter(static_cast<std::uint8_t>(capture[i]))) {
            pieces.emplace_back(capture.substr(pieceStart, i + 1 - pieceStart));
            pieceStart = i + 1;
        }
    }
    if (pieceStart < capture.size()) {
        pieces.emplace_back(capture.substr(pieceStart));
    }
    return pieces;
}

}  // namespace telvix::sim
