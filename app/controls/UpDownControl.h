#pragma once

#include <QWidget>

class QToolButton;

namespace telvix {

// A stand-alone pair of arrows with no value of its own: it only proposes steps. As the
// classic up-down control with its default range does, the up arrow proposes -1 and the down
// arrow +1. It never takes the focus, so the entry beside it stays focused while stepping.
class UpDownControl : public QWidget {
    Q_OBJECT

  public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void Step(int delta) { emit DeltaPos(delta); }

  signals:
    void DeltaPos(int delta);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* m_up;
    QToolButton* m_down;
};

}  // namespace telvix
