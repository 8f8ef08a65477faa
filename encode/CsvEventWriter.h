#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "encode/CsvStateColumns.h"
#include "encode/EventTimeStamp.h"
#include "encode/EventWriter.h"
#include "encode/UtcTime.h"

namespace telvix::encode {

// Writes reception events as CSV: a header line when constructed, then one row per event with
// the whole display state after it (the columns are listed in the monitor's help). The header
// is read off the state's JSON object, and every row carries the same values as that object
// (see CsvStateColumns), so both formats always agree. With EventTimeStamp::Utc a "time"
// column comes first.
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
    // `latin1Text`: the frame's bytes as received (ISO-8859-1).
    void WriteRow(core::EventTime time, std::string_view event, std::string_view latin1Text,
                  std::string_view log, const core::TelemetrySnapshot& state);
    void WriteLinkColumns(const core::LinkEvent* event);
    void EndRow();

    std::size_t m_stateColumns = 0;

    std::ostream& m_out;
    EventTimeStamp m_stamp;
    CsvStateColumns m_state;
    UtcMillisText m_time;
    std::string m_row;  // kept, so that a row costs no allocation
};

}  // namespace telvix::encode
