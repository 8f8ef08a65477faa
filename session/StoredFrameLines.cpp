#include "StoredFrameLines.h"

#include "JsonState.h"
#include "JsonText.h"
#include "UtcTime.h"

namespace telvix::session {

std::string_view StoredFrameLines::Line(std::chrono::nanoseconds wall, std::string_view text,
                                        const TelemetrySnapshot* state) {
    m_line.clear();
    JsonText json(m_line);
    json.BeginObject();
    json.Key("time");
    json.String(TimeText(wall));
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

const std::string& StoredFrameLines::TimeText(std::chrono::nanoseconds wall) {
    const std::int64_t millis = std::chrono::floor<std::chrono::milliseconds>(wall).count();
    if (m_timeText.empty() || millis != m_timeMillis) {
        m_timeText = FormatUtcMillis(wall);
        m_timeMillis = millis;
    }
    return m_timeText;
}

}  // namespace telvix::session
