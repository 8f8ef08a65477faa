#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/protocol/Crc16.h"
#include "core/protocol/TelemetryFrame.h"

namespace telvix::test {

// Splits what the module sends into telemetry frames and command replies the way a receiver
// does: "S" or 0xB6 while idle opens a frame or a six-byte reply, a frame ends four bytes
// after its last "Z"; anything else while idle is dropped.
class LineReader {
  public:
    struct Message {
        std::string bytes;
        bool isReply = false;
    };

    void Feed(std::uint8_t byte) {
        if (m_inReply) {
            m_current += static_cast<char>(byte);
            if (m_current.size() == 6) {
                Complete(true);
            }
            return;
        }
        if (!m_inFrame) {
            if (byte == 0xB6 || byte == 'S') {
                m_inReply = byte == 0xB6;
                m_inFrame = !m_inReply;
                m_current.assign(1, static_cast<char>(byte));
            } else {
                ++m_droppedBytes;
            }
            return;
        }
        m_current += static_cast<char>(byte);
        if (byte == 'Z') {
            m_trailer = 5;
        }
        if (m_trailer > 0 && --m_trailer == 0) {
            Complete(false);
        }
    }

    void Feed(const std::string& bytes) {
        for (char c : bytes) {
            Feed(static_cast<std::uint8_t>(c));
        }
    }

    std::vector<Message>& Messages() { return m_messages; }
    std::size_t DroppedBytes() const { return m_droppedBytes; }

  private:
    void Complete(bool reply) {
        m_messages.push_back({m_current, reply});
        m_current.clear();
        m_inFrame = m_inReply = false;
    }

    std::string m_current;
    bool m_inFrame = false;
    bool m_inReply = false;
    int m_trailer = 0;
    std::size_t m_droppedBytes = 0;
    std::vector<Message> m_messages;
};

// True when the frame ends in "Z" and four upper-case hexadecimal digits that match the CRC of
// everything before the "Z".
inline bool CrcMatches(const std::string& frame) {
    if (frame.size() < 6 || frame[frame.size() - 5] != 'Z') {
        return false;
    }
    return core::EncodeTelemetryFrame(std::string_view(frame).substr(0, frame.size() - 5)) == frame;
}

}  // namespace telvix::test
