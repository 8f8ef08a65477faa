#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/display/DisplayOps.h"
#include "core/protocol/CommandReply.h"
#include "core/protocol/Crc16.h"
#include "core/protocol/ReceptionSink.h"

namespace telvix::core {

// The byte-driven reception state machine: assembles telemetry frames ("S" ... "Z" and four CRC
// characters) and 6-byte command replies (0xB6 ...), checks each frame's CRC-16 and passes the
// outcome on. It writes the receive log itself.
class FrameReceiver {
  public:
    static constexpr std::size_t kBufferSize = 300;
    // A frame storing more than this many bytes without completing its check is dropped.
    static constexpr std::size_t kMaxFrameBytes = 260;
    static constexpr std::size_t kReplyBytes = CommandReply::kBytes;
    static constexpr std::uint8_t kFrameStart = 'S';
    static constexpr std::uint8_t kFrameEnd = 'Z';
    static constexpr std::uint8_t kReplyStart = CommandReply::kStart;

    FrameReceiver(DisplayOps& display, ReceptionSink& sink);
    FrameReceiver(const FrameReceiver&) = delete;
    FrameReceiver& operator=(const FrameReceiver&) = delete;

    void OnByteReceived(std::uint8_t byte);
    // The next byte may start a new frame or reply; write position and countdown stay.
    void StopCollecting();
    void ResetReceivePosition();

    std::size_t WriteOffset() const { return StoredCount(); }
    bool FrameActive() const { return m_bFrameActive != 0; }
    bool ReplyActive() const { return m_bReplyActive != 0; }
    std::uint8_t TrailerCount() const { return m_nTrailerCount; }

  private:
    std::size_t StoredCount() const {
        return static_cast<std::size_t>(m_pRxWrite - m_rxBuffer.data());
    }
    void Store(std::uint8_t byte);
    void RewindWrite() { m_pRxWrite = m_rxBuffer.data(); }
    void CollectReply(std::uint8_t byte);
    void CollectFrame(std::uint8_t byte);
    void CheckFrame();
    bool TrailerMatches(std::size_t stored);
    void AcceptFrame(std::size_t frameBytes);

    DisplayOps& m_display;
    ReceptionSink& m_sink;

    int m_bReplyActive = 0;
    Crc16 m_crc;
    std::array<std::uint8_t, kBufferSize> m_rxBuffer{};
    std::uint8_t* m_pRxWrite = m_rxBuffer.data();
    int m_bFrameActive = 0;
    std::uint8_t m_nTrailerCount = 0;
};

}  // namespace telvix::core
