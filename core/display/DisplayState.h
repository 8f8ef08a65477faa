#pragma once

#include "display/DisplayOps.h"
#include "display/IndicatorTable.h"

namespace telvix {

// What the telemetry shows beyond the texts held by the window: the indicator flags, the state
// of the harvest group and the count of frames rejected by their CRC.
class DisplayState {
  public:
    // Back to the initial display: harvest group inactive, value fields empty, flags off,
    // CRC count 0, then one redraw of the whole window. Unit labels, the program read-back text,
    // the log panes and the pulse timers are left alone.
    void ResetDisplay(DisplayOps& display);

    // A frame rejected by its CRC: counted and the count shown.
    void CountCrcError(DisplayOps& display);

    IndicatorTable& Indicators() { return m_indicators; }
    const IndicatorTable& Indicators() const { return m_indicators; }
    int CrcErrors() const { return m_nCrcErrors; }

    bool HarvestActive() const { return m_bHarvestActive != 0; }
    // The first harvest figure raises the request; showing the figure then consumes it.
    void RequestHarvestActivation() { m_bHarvestEnable = 1; }
    bool TakeHarvestActivationRequest();

  private:
    int m_bHarvestActive = 0;
    int m_bHarvestEnable = 0;
    int m_nCrcErrors = 0;
    IndicatorTable m_indicators;
};

}  // namespace telvix
