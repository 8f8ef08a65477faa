#pragma once

#include <QWidget>

namespace telvix::app {

// Marks where the dialog draws an indicator image. It paints nothing and lets mouse events
// through, so the dialog's own painting shows in its rectangle and, for the larger lamp
// images, beyond it.
class PicturePlaceholder : public QWidget {
    Q_OBJECT

  public:
    explicit PicturePlaceholder(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
};

}  // namespace telvix::app
