#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "core/model/TelemetryEvents.h"
#include "encode/JsonEventWriter.h"

namespace telvix::session {

// The JSON line (without its newline, "time" first) that `decode` prints for a CRC error or a
// reply, as the events table keeps it (frames' lines: StoredFrameLines).
class EventLines {
  public:
    EventLines();
    EventLines(const EventLines&) = delete;
    EventLines& operator=(const EventLines&) = delete;

    std::string CrcError(const core::CrcErrorEvent& event);
    std::string Reply(const core::ReplyEvent& event);

  private:
    // Collects what the writer writes into one string whose storage serves every line; a
    // string stream would start each line's storage anew.
    class LineBuffer : public std::streambuf {
      public:
        std::string line;

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
    };

    std::string Take();

    LineBuffer m_buffer;
    std::ostream m_out;
    encode::JsonEventWriter m_json;
};

}  // namespace telvix::session
