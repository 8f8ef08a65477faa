#include "app/link/TimerDeferral.h"

#include <QTimer>
#include <chrono>
#include <utility>

namespace telvix::app {

serial::WakeUpPacer::Deferral TimerDeferral(QObject& context) {
    return [&context](std::chrono::nanoseconds delay, serial::WakeUpPacer::Callback callback) {
        // Rounded up: waking a little early would only mean looking once more.
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(delay), Qt::PreciseTimer,
                           &context, std::move(callback));
    };
}

}  // namespace telvix::app
