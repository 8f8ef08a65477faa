/*
 * Names the numbers by which the display logic addresses controls and pulse timers through
 * DisplayOps. Code has to go by the names or by a table such as kFieldControls, because the
 * numbers within a group are neither consecutive nor in display order.
 */
#pragma once

namespace telvix::core::ids {

// Value fields.
inline constexpr int kTacho = 1000;
inline constexpr int kSpeed = 1001;
inline constexpr int kFuelConsumption = 1002;
inline constexpr int kFuelLevel = 1003;
inline constexpr int kLifeTime = 1004;
inline constexpr int kMileage = 1021;
inline constexpr int kTemperature = 1022;
inline constexpr int kAxle1Weight = 1023;
// Axle identifiers cannot be worked out from the axle number: axle 1 is 1023, axle 2 is 1031, and
// only from there do they rise by 2.
inline constexpr int kAxle2Weight = 1031;
inline constexpr int kAxle3Weight = 1033;
inline constexpr int kAxle4Weight = 1035;
inline constexpr int kAxle5Weight = 1037;
inline constexpr int kAdBlueLevel = 1069;
inline constexpr int kHarvestTime = 1061;
inline constexpr int kHarvestedArea = 1062;
inline constexpr int kEfficiency = 1065;
inline constexpr int kGrainAmount = 1066;
inline constexpr int kGrainMoisture = 1078;
// The CRC count and the program read-back have no TelemetryField, so DisplayState sets these two
// controls directly instead of through ValueFields.
inline constexpr int kCrcErrors = 1063;
inline constexpr int kProgramReadback = 1054;
inline constexpr int kProgramEntry = 1052;
inline constexpr int kProgramSpin = 1053;

// Labels that change.
inline constexpr int kFuelLevelLabel = 1064;
inline constexpr int kAdBlueLevelLabel = 1070;
inline constexpr int kHarvestTimeLabel = 1079;
inline constexpr int kHarvestedAreaLabel = 1080;
inline constexpr int kEfficiencyLabel = 1081;
inline constexpr int kGrainAmountLabel = 1082;
inline constexpr int kGrainMoistureLabel = 1073;
// Enabled and disabled together with the five harvest labels, as the last entry of
// kHarvestCaptions.
inline constexpr int kHarvestGroup = 1083;
inline constexpr int kValuesGroup = 1086;

// Buttons, list, logs.
inline constexpr int kResetButton = 1048;
inline constexpr int kClearBButton = 1049;
inline constexpr int kReadProgramButton = 1050;
inline constexpr int kWriteProgramButton = 1051;
inline constexpr int kClearFButton = 1059;
inline constexpr int kClearDButton = 1060;
inline constexpr int kStartStopButton = 1008;
inline constexpr int kShowLogCheck = 1009;
inline constexpr int kPortList = 1006;
inline constexpr int kRxLog = 1005;
inline constexpr int kTxLog = 1010;

// Remote-control pulse timers (500 ms each).
inline constexpr int kTimerRemoteUnlock = 200;
inline constexpr int kTimerRemoteLock = 300;
inline constexpr int kTimerRemoteTrunkOpen = 400;
inline constexpr int kTimerRearmSignal = 500;
// A duration, not an identifier, though it has the same value as kTimerRearmSignal.
inline constexpr int kPulsePeriodMs = 500;

}  // namespace telvix::core::ids
