#pragma once

#include <sstream>
#include <string>

#include "JsonEventWriter.h"
#include "model/TelemetryEvents.h"

namespace telvix::session {

// The JSON line (without its newline, "time" first) that `decode` prints for each reception
// event, as the events table keeps it.
class EventLines {
  public:
    EventLines();

    std::string Frame(const FrameEvent& event);
    std::string CrcError(const CrcErrorEvent& event);
    std::string Reply(const ReplyEvent& event);

  private:
    std::string Take();

    std::ostringstream m_line;
    JsonEventWriter m_json;
};

}  // namespace telvix::session
