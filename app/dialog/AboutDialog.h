#pragma once

#include <QDialog>

#include "app/dialog/ControlRegistry.h"

namespace telvix::app {

// The about box: icon, version line, a second line and the default OK button. Enter, Esc and
// OK close it.
class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kVersionLineId = 1033;
    static constexpr int kOkId = 1;

    explicit AboutDialog(QWidget* parent);

    QWidget* Control(int id) const { return m_controls.Find(id); }

  private:
    ControlRegistry m_controls;
};

}  // namespace telvix::app
