#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <vector>

#include "core/display/IndicatorTable.h"

class QWidget;

namespace telvix::app {

class ControlRegistry;

// Names every LED and lamp of the window for the operator and for screen readers: each
// indicator's place carries its name as accessible name and "<name>: on|off" as tooltip and
// accessible description. The states are brought up to date whenever the window paints (every
// flag change repaints its indicator) and before a tooltip is shown. The places let the mouse
// through, so the window's tooltip requests are answered here from the image rectangles.
class IndicatorTips : public QObject {
    Q_OBJECT

  public:
    IndicatorTips(QWidget& window, const ControlRegistry& controls,
                  const core::IndicatorTable& flags);

    void Refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Indicator {
        QWidget* place;
        QString name;
        int imageSize;
        bool isLamp;
        std::size_t index;
    };

    bool Lit(const Indicator& indicator) const;
    QRect ImageRect(const Indicator& indicator) const;
    bool ShowTipAt(const QPoint& position, const QPoint& globalPosition);

    QWidget& m_window;
    const core::IndicatorTable& m_flags;
    std::vector<Indicator> m_indicators;
};

}  // namespace telvix::app
