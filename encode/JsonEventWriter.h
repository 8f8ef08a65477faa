#pragma once

#include <ostream>

#include "EventWriter.h"

namespace telvix {

// Writes one JSON line per reception event: "frame" with the state after decoding,
// "crc_error" with the new count, "reply" with its log text and the program read-back; and
// "link" with the link's condition, its port and a detail for people.
class JsonEventWriter : public EventWriter {
  public:
    explicit JsonEventWriter(std::ostream& out);

    void OnFrame(const FrameEvent& event) override;
    void OnCrcError(const CrcErrorEvent& event) override;
    void OnReply(const ReplyEvent& event) override;
    void OnLinkEvent(const LinkEvent& event) override;

  private:
    std::ostream& m_out;
};

}  // namespace telvix
