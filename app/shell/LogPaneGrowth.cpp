/*
 * Stretches the receive log pane and its frame as the dialog area grows. The constructor records
 * the natural sizes, and each resize event then sets both geometries from these records.
 */
#include "app/shell/LogPaneGrowth.h"

#include <QEvent>
#include <QGroupBox>

#include "app/controls/LogView.h"
#include "app/dialog/MonitorDialog.h"

namespace telvix::app {

LogPaneGrowth::LogPaneGrowth(MonitorDialog& dialog)
    : QObject(&dialog),
      m_dialog(dialog),
      m_natural(dialog.size()),
      m_pane(&dialog.RxLog()),
      m_paneNatural(m_pane->geometry()) {
    // The frame around the pane has no identifier: it is the group that holds the pane.
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (group->geometry().contains(m_paneNatural)) {
            m_frame = group;
            m_frameNatural = group->geometry();
        }
    }
    // The natural size becomes the lower bound and the upper bound is lifted, so that the
    // surrounding layout can enlarge the dialog area.
    dialog.setMinimumSize(m_natural);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.installEventFilter(this);
}

bool LogPaneGrowth::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_dialog && event->type() == QEvent::Resize) {
        Grow(m_dialog.size());
    }
    return QObject::eventFilter(watched, event);
}

void LogPaneGrowth::Grow(const QSize& size) {
    // Each direction is held at zero by itself: 700x380 against a natural 600x400 gives 100x0.
    // Starting from the natural geometry keeps repeated resizes from adding up.
    const QSize extra = (size - m_natural).expandedTo(QSize(0, 0));
    m_pane->setGeometry(m_paneNatural.adjusted(0, 0, extra.width(), extra.height()));
    if (m_frame != nullptr) {
        m_frame->setGeometry(m_frameNatural.adjusted(0, 0, extra.width(), extra.height()));
    }
}

}  // namespace telvix::app
