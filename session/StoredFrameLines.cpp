#include "StoredFrameLines.h"

#include "JsonState.h"
#include "JsonText.h"

namespace telvix::session {

std::string_view StoredFrameLines::Line(std::chrono::nanoseconds wall, std::string_view text,
                                        const TelemetrySnapshot* state) {
    m_line.clear();
    JsonText json(m_line);
    json.BeginObject();
    json.Key("time");
    json.String(m_time.Of(wall));
    json.Key("event");
    json.String("frame");
    json.Key("text");
    json.Latin1String(text);
    if (state != nullptr) {
        json.Key("state");
        WriteStateJson(json, *state);
    }
    json.EndObject();
    return m_line;
}

}  // namespace telvix::session
