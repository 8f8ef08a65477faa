/*
 * Turns telemetry events into history rows. A frame is reduced to one number or gap per frame
 * series and appended, then counted towards its minute; a CRC error goes only to the minute count.
 * The running minute is a row already in the history, opened at zero by the first event in it and
 * rewritten as errors arrive. The minute number and error count kept here must match that newest
 * row, so the history has to be cleared through Restart.
 */
#include "trend/TrendRecorder.h"

#include <chrono>

namespace telvix::trend {

namespace {

using std::chrono::minutes;

// Where each frame series takes its number from.
struct FrameSource {
    core::TelemetryField field;
    enum class Kind { Plain, PercentLevel, LitreLevel, Harvest } kind;
};

// Entry i fills column i of the frame table, so the order must be that of TrendSeries. Each level
// field stands twice, once per unit, and at most one of the two counts in a given frame.
constexpr std::array<FrameSource, kFrameSeriesCount> kFrameSources{{
    {core::TelemetryField::Tacho, FrameSource::Kind::Plain},
    {core::TelemetryField::Speed, FrameSource::Kind::Plain},
    {core::TelemetryField::FuelConsumption, FrameSource::Kind::Plain},
    {core::TelemetryField::FuelLevel, FrameSource::Kind::PercentLevel},
    {core::TelemetryField::FuelLevel, FrameSource::Kind::LitreLevel},
    {core::TelemetryField::LifeTime, FrameSource::Kind::Plain},
    {core::TelemetryField::Mileage, FrameSource::Kind::Plain},
    {core::TelemetryField::Temperature, FrameSource::Kind::Plain},
    {core::TelemetryField::Axle1Weight, FrameSource::Kind::Plain},
    {core::TelemetryField::Axle2Weight, FrameSource::Kind::Plain},
    {core::TelemetryField::Axle3Weight, FrameSource::Kind::Plain},
    {core::TelemetryField::Axle4Weight, FrameSource::Kind::Plain},
    {core::TelemetryField::Axle5Weight, FrameSource::Kind::Plain},
    {core::TelemetryField::AdBlueLevel, FrameSource::Kind::PercentLevel},
    {core::TelemetryField::AdBlueLevel, FrameSource::Kind::LitreLevel},
    {core::TelemetryField::HarvestTime, FrameSource::Kind::Harvest},
    {core::TelemetryField::HarvestedArea, FrameSource::Kind::Harvest},
    {core::TelemetryField::Efficiency, FrameSource::Kind::Harvest},
    {core::TelemetryField::GrainAmount, FrameSource::Kind::Harvest},
    {core::TelemetryField::GrainMoisture, FrameSource::Kind::Harvest},
}};

// Any field but the fuel level gets the AdBlue unit, so this is meant for the level kinds only.
core::LevelUnit UnitOf(const core::TelemetrySnapshot& state, core::TelemetryField field) {
    return field == core::TelemetryField::FuelLevel ? state.fuelLevelUnit : state.adBlueLevelUnit;
}

bool Counts(const core::TelemetrySnapshot& state, const FrameSource& source) {
    switch (source.kind) {
        case FrameSource::Kind::Plain:
            return true;
        case FrameSource::Kind::PercentLevel:
            return UnitOf(state, source.field) == core::LevelUnit::Percent;
        case FrameSource::Kind::LitreLevel:
            return UnitOf(state, source.field) == core::LevelUnit::Litres;
        case FrameSource::Kind::Harvest:
            return state.harvestActive;
    }
    return false;
}

}  // namespace

TrendHistory::FrameValues TrendRecorder::FrameValues(const core::TelemetrySnapshot& state) {
    TrendHistory::FrameValues values{};
    for (std::size_t i = 0; i < kFrameSeriesCount; ++i) {
        const FrameSource& source = kFrameSources[i];
        const core::FieldSnapshot& field = state.Field(source.field);
        // A number is stored only if its series counts now, the field looks Ok and a value is
        // present; otherwise the row still gets a gap, which keeps all columns the same length.
        values[i] = Counts(state, source) && field.look == core::FieldLook::Ok && field.value
                        ? *field.value
                        : SampleTable::kGap;
    }
    return values;
}

// The frame is appended first because that sets the origin on an empty history, which CountMinute
// then measures from.
void TrendRecorder::OnFrame(const core::FrameEvent& event) {
    m_history.AppendFrame(event.time, FrameValues(event.state));
    CountMinute(event.time, false);
}

void TrendRecorder::OnCrcError(const core::CrcErrorEvent& event) {
    CountMinute(event.time, true);
}

// Replies add no sample and do not mark a minute as having had events.
void TrendRecorder::OnReply(const core::ReplyEvent&) {}

void TrendRecorder::Restart() {
    m_history.Clear();
    m_minute.reset();
    m_crcErrorsThisMinute = 0;
}

// Makes sure the minute of this event has a row before any error is counted in it. An event from
// an earlier minute than the running one opens no row and is counted in the running minute.
void TrendRecorder::CountMinute(core::EventTime time, bool crcError) {
    if (!m_history.Origin()) {
        // A rejected frame before any accepted one starts the history too.
        m_history.AppendMinute(time, 0);
        m_minute = 0;
    }
    const core::EventTime origin = *m_history.Origin();
    // Whole minutes since the origin: an event 125 s after it falls in minute 2.
    const std::int64_t minute = (time - origin) / minutes(1);
    // Reached when a frame has just set the origin but no minute row exists yet.
    if (!m_minute) {
        m_history.AppendMinute(origin + minutes(minute), 0);
        m_minute = minute;
    }
    if (minute > *m_minute) {
        // One gap row is enough however long the silence: with minute 2 running and the next event
        // in minute 6, a gap goes in at minute 3 and a zero at minute 6.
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
        // Stored on each error, so readers of the history see the running minute's count without
        // waiting for it to end.
        m_history.SetRunningMinute(m_crcErrorsThisMinute);
    }
}

}  // namespace telvix::trend
