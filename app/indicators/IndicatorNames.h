#pragma once

#include <QString>

#include "core/display/IndicatorTable.h"

namespace telvix::app {

// What the operator calls each indicator: an LED by the label beside it, a lamp by what its
// symbol warns of (lamps have no label in the window).
QString IndicatorName(core::Led led);
QString IndicatorName(core::Lamp lamp);

// "<name>: on" or "<name>: off".
QString IndicatorStateText(const QString& name, bool lit);

}  // namespace telvix::app
