/*
 * Keeps a list of the indicators found in the window and derives their tooltip and description
 * from the live flags. The constructor fills the list, sets the first texts and then starts
 * filtering the window's events, which drive all later updates. The window, the flags and the
 * listed widgets are only referred to, so they must outlive this object's use of them.
 */
#include "app/indicators/IndicatorTips.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "app/dialog/ControlRegistry.h"
#include "app/indicators/IndicatorNames.h"

namespace telvix::app {

IndicatorTips::IndicatorTips(QWidget& window, const ControlRegistry& controls,
                             const core::IndicatorTable& flags)
    : m_window(window), m_flags(flags) {
    const auto add = [&](int controlId, const QString& name, int imageSize, bool isLamp,
                         std::size_t index) {
        // A table entry without a control gets no list entry, so the later loops need no null
        // check.
        if (QWidget* place = controls.Find(controlId)) {
            place->setAccessibleName(name);
            m_indicators.push_back({place, name, imageSize, isLamp, index});
        }
    };
    for (std::size_t led = 0; led < core::kLedCount; ++led) {
        add(core::kLedTable[led].controlId, IndicatorName(static_cast<core::Led>(led)),
            core::kLedImageSize, false, led);
    }
    for (std::size_t lamp = 0; lamp < core::kLampCount; ++lamp) {
        add(core::kLampTable[lamp].controlId, IndicatorName(static_cast<core::Lamp>(lamp)),
            core::kLampImageSize, true, lamp);
    }
    Refresh();
    m_window.installEventFilter(this);
}

void IndicatorTips::Refresh() {
    for (const Indicator& indicator : m_indicators) {
        const QString state = IndicatorStateText(indicator.name, Lit(indicator));
        // Runs on every paint of the window, so unchanged texts are left alone; setting a tooltip
        // sends the widget a change event each time.
        if (indicator.place->toolTip() != state) {
            indicator.place->setToolTip(state);
            indicator.place->setAccessibleDescription(state);
        }
    }
}

bool IndicatorTips::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        if (event->type() == QEvent::Paint) {
            // The paint event is only observed: it goes on to the base filter, which lets the
            // window paint as usual.
            Refresh();
        } else if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            // True ends the tooltip request here; false, with no indicator under the mouse, leaves
            // it to the window.
            return ShowTipAt(help->pos(), help->globalPos());
        }
    }
    return QObject::eventFilter(watched, event);
}

bool IndicatorTips::Lit(const Indicator& indicator) const {
    return indicator.isLamp ? m_flags[static_cast<core::Lamp>(indicator.index)] != 0
                            : m_flags[static_cast<core::Led>(indicator.index)] != 0;
}

// The image is drawn at the place's top-left corner and a lamp's is larger than its place.
QRect IndicatorTips::ImageRect(const Indicator& indicator) const {
    const QRect place = indicator.place->geometry();
    // The union covers both shapes: a 23 x 21 place with a 32-pixel image gives 32 x 32 from the
    // same corner.
    return place.united(QRect(place.topLeft(), QSize(indicator.imageSize, indicator.imageSize)));
}

bool IndicatorTips::ShowTipAt(const QPoint& position, const QPoint& globalPosition) {
    Refresh();
    for (const Indicator& indicator : m_indicators) {
        const QRect area = ImageRect(indicator);
        if (area.contains(position)) {
            // The rectangle makes Qt hide the tip once the mouse leaves this indicator. Where two
            // areas overlap, the earlier entry wins, LEDs before lamps.
            QToolTip::showText(globalPosition, indicator.place->toolTip(), &m_window, area);
            return true;
        }
    }
    return false;
}

}  // namespace telvix::app
