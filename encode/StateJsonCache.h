#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/model/TelemetrySnapshot.h"
#include "encode/JsonState.h"
#include "encode/JsonText.h"

namespace telvix::encode {

// Writes a state's object as WriteStateJson does, keeping the text of each of its parts (every
// value field, the indicators, the counters) together with the part it was written from. A
// frame changes a field or two of the state before it, so under a flood nearly all of a 2 KB
// line is text already written, copied rather than escaped and formatted again.
class StateJsonCache {
  public:
    void Write(JsonText& json, const core::TelemetrySnapshot& state);

  private:
    // A part's text, written again only when the part differs from the one it was written from.
    template <typename Part, typename WritePart>
    static const std::string& TextOf(const Part& part, std::optional<Part>& writtenFrom,
                                     std::string& text, WritePart&& write) {
        if (!writtenFrom || !(*writtenFrom == part)) {
            text.clear();
            JsonText partJson(text);
            write(partJson, part);
            writtenFrom = part;
        }
        return text;
    }

    std::array<std::optional<core::FieldSnapshot>, core::kTelemetryFieldCount> m_fields;
    std::array<std::string, core::kTelemetryFieldCount> m_fieldTexts;
    std::optional<StateIndicators> m_indicators;
    std::string m_indicatorsText;
    std::optional<StateCounters> m_counters;
    std::string m_countersText;
};

}  // namespace telvix::encode
