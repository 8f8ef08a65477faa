/*
 * Turns nanosecond times into the texts a replay shows: elapsed times by integer division of whole
 * seconds, wall-clock times through Qt's local time or the encoder's UTC formatter.
 */
#include "app/recordings/ReplayTimeText.h"

#include <QDateTime>

#include "encode/UtcTime.h"

namespace telvix::app {

namespace {

using std::chrono::duration_cast;

QString TwoDigits(long long number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Without hours the minutes are not wrapped at 60, so the caller must pick the form: 3725 s gives
// "1:02:05" with hours and "62:05" without.
QString ClockText(std::chrono::seconds time, bool withHours) {
    const long long total = time.count();
    if (withHours) {
        return QString::number(total / 3600) + QLatin1Char(':') + TwoDigits(total / 60 % 60) +
               QLatin1Char(':') + TwoDigits(total % 60);
    }
    return QString::number(total / 60) + QLatin1Char(':') + TwoDigits(total % 60);
}

}  // namespace

QString ElapsedText(std::chrono::nanoseconds position, std::chrono::nanoseconds duration) {
    // The duration alone picks the form, so the text keeps its shape while the position passes
    // from minutes into hours.
    const bool withHours = duration >= std::chrono::hours(1);
    return ClockText(duration_cast<std::chrono::seconds>(position), withHours) +
           QStringLiteral(" / ") +
           ClockText(duration_cast<std::chrono::seconds>(duration), withHours);
}

QString LocalWallClockText(std::chrono::nanoseconds sinceEpoch) {
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString UtcText(std::chrono::nanoseconds sinceEpoch) {
    return QString::fromStdString(encode::FormatUtcMillis(sinceEpoch));
}

}  // namespace telvix::app
