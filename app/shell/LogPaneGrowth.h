#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace telvix::app {

class MonitorDialog;

// Lets the dialog area grow beyond its natural size, never shrink below it: every control keeps
// its place and size, and all the extra width and height go to the receive log pane and its
// frame, which lie at the bottom and span the whole width. (Smaller than natural, the window's
// scroll area shows part of the dialog area and scrolls to the rest.)
class LogPaneGrowth : public QObject {
    Q_OBJECT

  public:
    explicit LogPaneGrowth(MonitorDialog& dialog);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Grow(const QSize& size);

    QWidget& m_dialog;
    QSize m_natural;
    QWidget* m_pane;
    QRect m_paneNatural;
    QWidget* m_frame = nullptr;
    QRect m_frameNatural;
};

}  // namespace telvix::app
