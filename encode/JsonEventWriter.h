#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "encode/EventTimeStamp.h"
#include "encode/EventWriter.h"
#include "encode/StateJsonCache.h"
#include "encode/UtcTime.h"

namespace telvix::encode {

// Writes one JSON line per reception event: "frame" with the state after decoding,
// "crc_error" with the new count, "reply" with its log text and the program read-back; and
// "link" with the link's condition, its port and a detail for people. With EventTimeStamp::Utc
// each reception event's line starts with "time".
class JsonEventWriter : public EventWriter {
  public:
    explicit JsonEventWriter(std::ostream& out, EventTimeStamp stamp = EventTimeStamp::Omitted);

    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;
    void OnLinkEvent(const core::LinkEvent& event) override;

  private:
    // A line's object, holding only "time" when the writer stamps events.
    nlohmann::ordered_json NewLine(core::EventTime time) const;

    std::ostream& m_out;
    EventTimeStamp m_stamp;
    // A frame's line, kept so that its storage serves the next one.
    std::string m_line;
    // The state's text of the frame before, most of which the next frame's line repeats.
    StateJsonCache m_state;
    UtcMillisText m_frameTime;
};

}  // namespace telvix::encode
