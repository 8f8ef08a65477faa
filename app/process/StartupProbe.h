#pragma once

class QWidget;

namespace telvix::app {

// Measures start-up: with TELVIX_FIRST_PAINT_PROBE set in the environment, the time from
// StartClock to the window's first completed paint is printed and the window closes.
void StartClock();
void WatchFirstPaint(QWidget& window);

}  // namespace telvix::app
