#pragma once

#include "trend/TrendHistory.h"

class QSettings;

namespace telvix::app {

// How much history the window keeps: `trends/history_hours` in the settings file, 24 when it is
// missing or not a whole number of hours from 1 to 24 * 31; a frame a second and a CRC-error
// rate a minute for that long.
inline constexpr int kDefaultHistoryHours = 24;
inline constexpr int kLongestHistoryHours = 24 * 31;

trend::TrendLimits TrendLimitsFromSettings(const QSettings& settings);

}  // namespace telvix::app
