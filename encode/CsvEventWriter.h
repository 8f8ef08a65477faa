#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "encode/EventTimeStamp.h"
#include "encode/EventWriter.h"

namespace telvix::encode {

// Writes reception events as CSV: a header line when constructed, then one row per event with
// the whole display state after it (the columns are listed in the monitor's help). Built from
// the same state object as the JSON events, so both formats always carry the same values. With
// EventTimeStamp::Utc a "time" column comes first.
// Link events are rows of their own: event "link", the state columns empty, and the link's
// condition, port and detail in the last three columns (empty in every other row).
class CsvEventWriter : public EventWriter {
  public:
    explicit CsvEventWriter(std::ostream& out, EventTimeStamp stamp = EventTimeStamp::Omitted);

    void OnFrame(const core::FrameEvent& event) override;
    void OnCrcError(const core::CrcErrorEvent& event) override;
    void OnReply(const core::ReplyEvent& event) override;
    void OnLinkEvent(const core::LinkEvent& event) override;

  private:
    void WriteRow(core::EventTime time, std::string_view event, std::string_view text,
                  std::string_view log, const core::TelemetrySnapshot& state);
    void WriteLinkColumns(std::string& row, const core::LinkEvent* event);

    std::size_t m_stateColumns = 0;

    std::ostream& m_out;
    EventTimeStamp m_stamp;
};

// A CSV value: as it is, or quoted with its quotes doubled when it holds a comma, a quote or a
// line break.
std::string CsvValue(std::string_view value);

}  // namespace telvix::encode
