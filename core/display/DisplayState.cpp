#include "display/DisplayState.h"

#include <array>
#include <string>

#include "display/ControlIds.h"
#include "display/HarvestGroup.h"

namespace telvix {

namespace {

// Field 1054 (program read-back) gets its background here but keeps its text.
constexpr std::array<int, 15> kWhiteOnReset{
    ids::kSpeed,           ids::kFuelConsumption, ids::kFuelLevel,   ids::kTacho,
    ids::kLifeTime,        ids::kMileage,         ids::kTemperature, ids::kAxle1Weight,
    ids::kAxle2Weight,     ids::kAxle3Weight,     ids::kAxle4Weight, ids::kAxle5Weight,
    ids::kProgramReadback, ids::kCrcErrors,       ids::kAdBlueLevel};

constexpr std::array<int, 12> kEmptiedOnReset{
    ids::kSpeed,       ids::kFuelConsumption, ids::kFuelLevel,   ids::kTacho,
    ids::kLifeTime,    ids::kMileage,         ids::kTemperature, ids::kAxle1Weight,
    ids::kAxle2Weight, ids::kAxle3Weight,     ids::kAxle4Weight, ids::kAxle5Weight};

}  // namespace

void DisplayState::ResetDisplay(DisplayOps& display) {
    m_bHarvestEnable = 0;
    m_bHarvestActive = 0;
    ShowHarvestGroupInactive(display);
    m_indicators.ClearLeds();
    for (int field : kWhiteOnReset) {
        display.SetBackColor(field, kWhite);
    }
    for (int field : kEmptiedOnReset) {
        display.SetText(field, "");
    }
    display.SetText(ids::kCrcErrors, "0");
    display.SetText(ids::kAdBlueLevel, "");
    m_indicators.ClearLamps();
    m_nCrcErrors = 0;
    // Every indicator is drawn again from its cleared flag.
    display.InvalidateAll();
}

void DisplayState::CountCrcError(DisplayOps& display) {
    ++m_nCrcErrors;
    display.SetText(ids::kCrcErrors, std::to_string(m_nCrcErrors));
}

bool DisplayState::TakeHarvestActivationRequest() {
    if (m_bHarvestEnable == 0) {
        return false;
    }
    m_bHarvestEnable = 0;
    m_bHarvestActive = 1;
    return true;
}

}  // namespace telvix
