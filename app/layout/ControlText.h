#pragma once

#include <QString>

class QWidget;

namespace telvix::app {

// The one text of a control, whatever its kind: a caption, a button's label, a field's
// contents, a frame's title. Controls without visible text keep it as their window title.
void SetControlText(QWidget* control, const QString& text);
QString ControlText(const QWidget* control);

}  // namespace telvix::app
