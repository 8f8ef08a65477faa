#include "core/protocol/FrameReceiver.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "core/protocol/ByteToHex.h"

namespace telvix::core {

namespace {

// "Z" itself takes the first count, so the check runs on the fourth byte after it.
constexpr std::uint8_t kTrailerCountdown = 5;
constexpr std::size_t kCrcDigits = 4;

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

FrameReceiver::FrameReceiver(DisplayOps& display, ReceptionSink& sink)
    : m_display(display), m_sink(sink) {}

void FrameReceiver::OnByteReceived(std::uint8_t byte) {
    if (m_bFrameActive == 0 && m_bReplyActive == 0 && byte == kReplyStart) {
        m_bReplyActive = 1;
        RewindWrite();
    }
    if (m_bReplyActive != 0) {
        CollectReply(byte);
    } else if (m_bFrameActive == 0) {
        if (byte == kFrameStart) {
            m_bFrameActive = 1;
            RewindWrite();
            Store(byte);
        }
    } else {
        CollectFrame(byte);
    }
}

void FrameReceiver::StopCollecting() {
    m_bFrameActive = 0;
    m_bReplyActive = 0;
}

void FrameReceiver::ResetReceivePosition() {
    RewindWrite();
}

// The collecting rules keep at most 264 bytes stored; the bound only guards the buffer itself.
void FrameReceiver::Store(std::uint8_t byte) {
    if (StoredCount() < m_rxBuffer.size()) {
        *m_pRxWrite++ = byte;
    }
}

// Replies and frame checks are rare and kept out of line, so that the per-byte path of a frame
// stays small enough to be inlined into OnByteReceived.
[[gnu::noinline]] void FrameReceiver::CollectReply(std::uint8_t byte) {
    Store(byte);
    if (StoredCount() != kReplyBytes) {
        return;
    }
    CommandReply reply;
    std::copy_n(m_rxBuffer.begin(), kReplyBytes, reply.bytes.begin());
    m_display.AppendRxLog(ReplyLogText(reply));
    m_bReplyActive = 0;
    m_sink.ReplyReceived(reply);
}

void FrameReceiver::CollectFrame(std::uint8_t byte) {
    Store(byte);
    if (byte == kFrameEnd) {
        m_nTrailerCount = kTrailerCountdown;
    }
    if (m_nTrailerCount != 0) {
        --m_nTrailerCount;
        if (m_nTrailerCount == 0) {
            CheckFrame();
            m_bFrameActive = 0;
        }
    }
    // After the check, so that a frame whose 261st byte is its last CRC digit is still checked.
    if (StoredCount() > kMaxFrameBytes) {
        m_bFrameActive = 0;
        m_bReplyActive = 0;
        RewindWrite();
    }
}

[[gnu::noinline]] void FrameReceiver::CheckFrame() {
    const std::size_t stored = StoredCount();
    if (TrailerMatches(stored)) {
        AcceptFrame(stored);
        return;
    }
    m_sink.CountCrcError();
}

// The CRC covers every byte before the "Z", that is all but the last five stored. A countdown
// carried over from an earlier frame may run out before five bytes are stored; the expected
// digits are then compared from the buffer's second byte on, and a digit position that holds no
// byte of this frame never matches (it would only hold a stale byte of an earlier frame).
bool FrameReceiver::TrailerMatches(std::size_t stored) {
    m_crc.Reset();
    m_crc.Update(m_rxBuffer.data(), stored > kCrcDigits + 1 ? stored - kCrcDigits - 1 : 0);
    const std::string expected = ByteToHex(m_crc.High()) + ByteToHex(m_crc.Low());
    const std::size_t first = (stored > kCrcDigits + 1 ? stored - kCrcDigits - 1 : 0) + 1;
    for (std::size_t i = 0; i < kCrcDigits; ++i) {
        const std::size_t index = first + i;
        if (index >= stored || m_rxBuffer[index] != static_cast<std::uint8_t>(expected[i])) {
            return false;
        }
    }
    return true;
}

void FrameReceiver::AcceptFrame(std::size_t frameBytes) {
    Store('\r');
    Store('\n');
    Store('\0');
    const std::span<const std::uint8_t> storedFrame(m_rxBuffer.data(), StoredCount());
    m_sink.DecodeTelemetry(storedFrame);

    // The log shows the text up to the first NUL: normally the frame and the appended CR LF.
    const auto nul = std::find(storedFrame.begin(), storedFrame.end(), std::uint8_t{0});
    const auto logBytes = static_cast<std::size_t>(nul - storedFrame.begin());
    m_display.AppendRxLog(AsText(m_rxBuffer.data(), logBytes));
    m_sink.FrameAccepted(AsText(m_rxBuffer.data(), std::min(logBytes, frameBytes)));
}

}  // namespace telvix::core
