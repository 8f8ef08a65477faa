/*
 * Builds the state object in a fixed order, fields, then indicators, then counters, splicing each
 * part in as finished text. TextOf decides per part whether the kept text still holds.
 */
#include "encode/StateJsonCache.h"

#include <cstddef>

namespace telvix::encode {

void StateJsonCache::Write(JsonText& json, const core::TelemetrySnapshot& state) {
    json.BeginObject();
    json.Key("fields");
    json.BeginObject();
    for (std::size_t i = 0; i < core::kTelemetryFieldCount; ++i) {
        json.Written(TextOf(state.fields[i], m_fields[i], m_fieldTexts[i],
                            [i](JsonText& partJson, const core::FieldSnapshot& field) {
                                WriteFieldJson(partJson, i, field);
                            }));
    }
    json.EndObject();
    // These are bare members of the outer object, so no Key call precedes them.
    json.Written(TextOf(IndicatorsOf(state), m_indicators, m_indicatorsText, WriteIndicatorsJson));
    json.Written(TextOf(CountersOf(state), m_counters, m_countersText, WriteCountersJson));
    json.EndObject();
}

}  // namespace telvix::encode
