#pragma once

#include "app/layout/DialogTemplate.h"
#include "app/layout/DialogUnits.h"

class QWidget;

namespace telvix::app {

class ControlRegistry;

// Creates the controls of a template as direct children of `dialog` (frames are not parents:
// every control sits in the dialog's own coordinates), places them in pixels of `units`,
// gives the dialog its fixed size and registers every control that has an identifier.
void BuildDialog(QWidget* dialog, const DialogTemplate& dialogTemplate, const DialogUnits& units,
                 ControlRegistry& registry);

// The closed port list is as tall as an edit field; the template's height includes the list
// dropped below it.
inline constexpr int kClosedListHeight = 14;

}  // namespace telvix::app
