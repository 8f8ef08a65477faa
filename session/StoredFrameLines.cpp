/*
 * Builds each JSON line in one reused buffer, leaving the object open after the common fields so
 * that a key frame can add its state before the closing brace.
 */
#include "session/StoredFrameLines.h"

#include "encode/JsonState.h"
#include "encode/JsonText.h"

namespace telvix::session {

std::string_view StoredFrameLines::Line(std::chrono::nanoseconds wall, std::string_view text,
                                        const core::TelemetrySnapshot* state) {
    m_line.clear();
    encode::JsonText json(m_line);
    encode::BeginFrameLine(json, &m_time.Of(wall), text);
    if (state != nullptr) {
        json.Key("state");
        encode::WriteStateJson(json, *state);
    }
    json.EndObject();
    return m_line;
}

}  // namespace telvix::session
