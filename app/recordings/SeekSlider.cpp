/*
 * Turns a left press beside the handle into a jump: the pressed x becomes a value, and setting it
 * moves the handle before the base class sees the press.
 */
#include "app/recordings/SeekSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace telvix::app {

SeekSlider::SeekSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

// The handle is moved under the pointer first, so the press that follows takes hold of it.
void SeekSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QPoint at = event->position().toPoint();
        // A press already on the handle leaves the value alone, so taking hold of it off its
        // middle does not make it jump.
        if (!handle.contains(at)) {
            setValue(ValueAt(at.x(), option, handle));
        }
    }
    QSlider::mousePressEvent(event);
}

int SeekSlider::ValueAt(int x, const QStyleOptionSlider& option, const QRect& handle) const {
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // The handle's left edge can travel the groove's width less its own: with a 200 px groove at 0
    // and a 20 px handle, x = 100 gives offset 90 of 180, the middle of the range.
    const int span = groove.width() - handle.width();
    const int offset = x - handle.width() / 2 - groove.x();
    return QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown);
}

}  // namespace telvix::app
