#pragma once

#include <QWidget>

class QToolButton;

namespace telvix::app {

// A stand-alone pair of arrows with no value of its own: it only proposes steps. As the
// classic up-down control with its default range does, the up arrow proposes -1 and the down
// arrow +1. Clicks never take the focus, so the entry beside it stays focused while stepping;
// given the focus, its Up and Down keys act as its arrows.
class UpDownControl : public QWidget {
    Q_OBJECT

  public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void Step(int delta) { emit DeltaPos(delta); }

  signals:
    void DeltaPos(int delta);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace telvix::app
