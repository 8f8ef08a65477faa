#include "sim/FrameEndSplitter.h"

namespace telvix::sim {

namespace {

constexpr std::size_t kReplyLength = 6;
constexpr std::size_t kLongestFrame = 260;  // a receiver gives up on a frame after this many bytes
constexpr int kTrailerCount = 5;            // the "Z" and its four CRC digits
// Noise outside frames goes with the frame after it, but only this much of it: a capture of
// nothing but noise still comes in pieces.
constexpr std::size_t kLongestNoise = kLongestFrame;

}  // namespace

std::optional<std::string> FrameEndSplitter::Add(char byte) {
    m_piece += byte;
    const bool frameEnds = EndsFrameAfter(static_cast<unsigned char>(byte));
    if (!frameEnds && !(Idle() && m_piece.size() >= kLongestNoise)) {
        return std::nullopt;
    }
    return TakeRest();
}

std::string FrameEndSplitter::TakeRest() {
    std::string piece;
    piece.swap(m_piece);
    m_piece.reserve(kLongestNoise);
    return piece;
}

// Follows the stream as a receiver would.
bool FrameEndSplitter::EndsFrameAfter(unsigned char byte) {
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

std::vector<std::string> SplitAtFrameEnds(std::string_view capture) {
    std::vector<std::string> pieces;
    FrameEndSplitter splitter;
    for (const char byte : capture) {
        if (std::optional<std::string> piece = splitter.Add(byte)) {
            pieces.push_back(std::move(*piece));
        }
    }
    if (std::string rest = splitter.TakeRest(); !rest.empty()) {
        pieces.push_back(std::move(rest));
    }
    return pieces;
}

}  // namespace telvix::sim
