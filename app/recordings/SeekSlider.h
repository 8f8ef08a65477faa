#pragma once

#include <QSlider>

class QStyleOptionSlider;

namespace telvix::app {

// A horizontal slider over a time line: a click moves the handle to where it was clicked, as a
// moment is picked on a time line, instead of a page towards it; holding the button on, the
// handle is dragged from there. Keys still move it by steps and pages.
class SeekSlider : public QSlider {
    Q_OBJECT

  public:
    explicit SeekSlider(QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // The value that puts the handle's middle at `x`.
    int ValueAt(int x, const QStyleOptionSlider& option, const QRect& handle) const;
};

}  // namespace telvix::app
