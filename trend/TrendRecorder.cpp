#include "trend/TrendRecorder.h"

#include <chrono>

namespace telvix::trend {

namespace {

using std::chrono::minutes;

// Where each frame series takes its number from.
struct FrameSource {
    TelemetryField field;
    enum class Kind { Plain, PercentLevel, LitreLevel, Harvest } kind;
};

constexpr std::array<FrameSource, kFrameSeriesCount> kFrameSources{{
    {TelemetryField::Tacho, FrameSource::Kind::Plain},
    {TelemetryField::Speed, FrameSource::Kind::Plain},
    {TelemetryField::FuelConsumption, FrameSource::Kind::Plain},
    {TelemetryField::FuelLevel, FrameSource::Kind::PercentLevel},
    {TelemetryField::FuelLevel, FrameSource::Kind::LitreLevel},
    {TelemetryField::LifeTime, FrameSource::Kind::Plain},
    {TelemetryField::Mileage, FrameSource::Kind::Plain},
    {TelemetryField::Temperature, FrameSource::Kind::Plain},
    {TelemetryField::Axle1Weight, FrameSource::Kind::Plain},
    {TelemetryField::Axle2Weight, FrameSource::Kind::Plain},
    {TelemetryField::Axle3Weight, FrameSource::Kind::Plain},
    {TelemetryField::Axle4Weight, FrameSource::Kind::Plain},
    {TelemetryField::Axle5Weight, FrameSource::Kind::Plain},
    {TelemetryField::AdBlueLevel, FrameSource::Kind::PercentLevel},
    {TelemetryField::AdBlueLevel, FrameSource::Kind::LitreLevel},
    {TelemetryField::HarvestTime, FrameSource::Kind::Harvest},
    {TelemetryField::HarvestedArea, FrameSource::Kind::Harvest},
    {TelemetryField::Efficiency, FrameSource::Kind::Harvest},
    {TelemetryField::GrainAmount, FrameSource::Kind::Harvest},
    {TelemetryField::GrainMoisture, FrameSource::Kind::Harvest},
}};

LevelUnit UnitOf(const TelemetrySnapshot& state, TelemetryField field) {
    return field == TelemetryField::FuelLevel ? state.fuelLevelUnit : state.adBlueLevelUnit;
}

bool Counts(const TelemetrySnapshot& state, const FrameSource& source) {
    switch (source.kind) {
        case FrameSource::Kind::Plain:
            return true;
        case FrameSource::Kind::PercentLevel:
            return UnitOf(state, source.field) == LevelUnit::Percent;
        case FrameSource::Kind::LitreLevel:
            return UnitOf(state, source.field) == LevelUnit::Litres;
        case FrameSource::Kind::Harvest:
            return state.harvestActive;
    }
    return false;
}

}  // namespace

TrendHistory::FrameValues TrendRecorder::FrameValues(const TelemetrySnapshot& state) {
    TrendHistory::FrameValues values{};
    for (std::size_t i = 0; i < kFrameSeriesCount; ++i) {
        const FrameSource& source = kFrameSources[i];
        const FieldSnapshot& field = state.Field(source.field);
        values[i] = Counts(state, source) && field.look == FieldLook::Ok && field.value
                        ? *field.value
                        : SampleTable::kGap;
    }
    return values;
}

void TrendRecorder::OnFrame(const FrameEvent& event) {
    m_history.AppendFrame(event.time, FrameValues(event.state));
    CountMinute(event.time, false);
}

void TrendRecorder::OnCrcError(const CrcErrorEvent& event) {
    CountMinute(event.time, true);
}

void TrendRecorder::OnReply(const ReplyEvent&) {}

void TrendRecorder::Restart() {
    m_history.Clear();
    m_minute.reset();
    m_crcErrorsThisMinute = 0;
}

void TrendRecorder::CountMinute(EventTime time, bool crcError) {
    if (!m_history.Origin()) {
        // A rejected frame before any accepted one starts the history too.
        m_history.AppendMinute(time, 0);
        m_minute = 0;
    }
    const EventTime origin = *m_history.Origin();
    const std::int64_t minute = (time - origin) / minutes(1);
    if (!m_minute) {
        m_history.AppendMinute(origin + minutes(minute), 0);
        m_minute = minute;
    }
    if (minute > *m_minute) {
        if (minute > *m_minute + 1) {
            // Nothing came for at least a whole minute: the rate is not known there.
            m_history.AppendMinute(origin + minutes(*m_minute + 1), SampleTable::kGap);
        }
        m_history.AppendMinute(origin + minutes(minute), 0);
        m_minute = minute;
        m_crcErrorsThisMinute = 0;
    }
    if (crcError) {
        ++m_crcErrorsThisMinute;
        m_history.SetRunningMinute(m_crcErrorsThisMinute);
    }
}

}  // namespace telvix::trend
