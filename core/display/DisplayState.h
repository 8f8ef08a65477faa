#pragma once

#include <string_view>

#include "core/display/DisplayOps.h"
#include "core/display/IndicatorTable.h"
#include "core/display/ValueFields.h"
#include "core/model/TelemetrySnapshot.h"

namespace telvix::core {

// What the telemetry shows: the value fields, the indicator flags, the state of the harvest
// group, the count of frames rejected by their CRC and the program read-back. Each change is
// shown through DisplayOps and kept here.
class DisplayState {
  public:
    // Back to the initial display: harvest group inactive, value fields empty, flags off,
    // CRC count 0, then one redraw of the whole window. Unit labels, the program read-back text,
    // the log panes and the pulse timers are left alone.
    void ResetDisplay(DisplayOps& display);

    // Takes on a state kept earlier (a snapshot of an event) and shows it: the value fields with
    // their looks and units, the harvest group, the flags, the CRC count and the program
    // read-back. A level field's unit label is set when its unit or text says it was shown.
    void Restore(DisplayOps& display, const TelemetrySnapshot& state);

    // A frame rejected by its CRC: counted and the count shown.
    void CountCrcError(DisplayOps& display);

    // The read-back field beside the program entry.
    void ShowProgramReadback(DisplayOps& display, std::string_view digits);

    ValueFields& Fields() { return m_fields; }
    IndicatorTable& Indicators() { return m_indicators; }
    const IndicatorTable& Indicators() const { return m_indicators; }
    int CrcErrors() const { return m_nCrcErrors; }
    const ReadbackText& ProgramReadback() const { return m_programReadback; }

    bool HarvestActive() const { return m_bHarvestActive != 0; }
    // The first harvest figure raises the request; showing the figure then consumes it.
    void RequestHarvestActivation() { m_bHarvestEnable = 1; }
    bool TakeHarvestActivationRequest();

    // All of it as plain values.
    void CopyTo(TelemetrySnapshot& snapshot) const;

  private:
    int m_bHarvestActive = 0;
    int m_bHarvestEnable = 0;
    int m_nCrcErrors = 0;
    IndicatorTable m_indicators;
    ValueFields m_fields;
    ReadbackText m_programReadback;
};

}  // namespace telvix::core
