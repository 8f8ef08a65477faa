#pragma once

#include <QObject>

#include "serial/link/WakeUpPacer.h"

namespace telvix::app {

// A deferral on the window's event loop: the callback runs on the window's thread from a
// precise single-shot timer once the delay (rounded up to whole milliseconds) has passed,
// unless `context` has been destroyed by then.
serial::WakeUpPacer::Deferral TimerDeferral(QObject& context);

}  // namespace telvix::app
