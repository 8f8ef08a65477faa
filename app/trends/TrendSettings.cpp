/*
 * Turns the stored hour count into the history's two sample limits, with the default for unusable
 * input.
 */
#include "app/trends/TrendSettings.h"

#include <QSettings>

namespace telvix::app {

trend::TrendLimits TrendLimitsFromSettings(const QSettings& settings) {
    bool isNumber = false;
    int hours = settings.value(QStringLiteral("trends/history_hours")).toInt(&isNumber);
    // A missing key also leaves isNumber false.
    if (!isNumber || hours < 1 || hours > kLongestHistoryHours) {
        hours = kDefaultHistoryHours;
    }
    const auto wholeHours = static_cast<std::size_t>(hours);
    // 24 hours give limits of 86400 and 1440.
    return trend::TrendLimits{wholeHours * 60 * 60, wholeHours * 60};
}

}  // namespace telvix::app
