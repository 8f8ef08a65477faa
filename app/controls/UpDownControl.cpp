/*
 * Stacks two arrow buttons and feeds their clicks and the Up and Down keys into Step, with -1 for
 * up and +1 for down.
 */
#include "app/controls/UpDownControl.h"

#include <QKeyEvent>
#include <QToolButton>

namespace telvix::app {
namespace {

QToolButton* MakeArrow(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Without focus of its own, a clicked arrow does not take it from the program entry, whose
    // loss of focus would normalise the number.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), m_up(MakeArrow(Qt::UpArrow, this)), m_down(MakeArrow(Qt::DownArrow, this)) {
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(+1); });
}

void UpDownControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The lower arrow takes the odd pixel: a height of 25 splits into 12 and 13.
    const int upperHeight = height() / 2;
    m_up->setGeometry(0, 0, width(), upperHeight);
    m_down->setGeometry(0, upperHeight, width(), height() - upperHeight);
}

void UpDownControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        Step(-1);
    } else if (event->key() == Qt::Key_Down) {
        Step(+1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

}  // namespace telvix::app
