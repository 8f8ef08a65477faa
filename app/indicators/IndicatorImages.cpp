#include "app/indicators/IndicatorImages.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace telvix::app {
namespace {

QString LampPath(std::string_view name, const char* state) {
    return QStringLiteral(":/lamps/%1_%2.svg")
        .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
             QString::fromLatin1(state));
}

}  // namespace

QPixmap RenderSvg(const QString& resourcePath, int size, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath);
    if (!renderer.isValid()) {
        return {};
    }
    const int devicePixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap image(devicePixels, devicePixels);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

void IndicatorImages::Build(qreal devicePixelRatio) {
    m_led.off =
        RenderSvg(QStringLiteral(":/leds/led_off.svg"), core::kLedImageSize, devicePixelRatio);
    m_led.on =
        RenderSvg(QStringLiteral(":/leds/led_on.svg"), core::kLedImageSize, devicePixelRatio);
    for (std::size_t lamp = 0; lamp < core::kLampCount; ++lamp) {
        const std::string_view name = core::kLampTable[lamp].name;
        m_lamps[lamp].on = RenderSvg(LampPath(name, "on"), core::kLampImageSize, devicePixelRatio);
        m_lamps[lamp].off =
            RenderSvg(LampPath(name, "off"), core::kLampImageSize, devicePixelRatio);
    }
}

const QPixmap& IndicatorImages::LampImage(core::Lamp lamp, bool lit) const {
    const Pair& pair = m_lamps[static_cast<std::size_t>(lamp)];
    return lit ? pair.on : pair.off;
}

}  // namespace telvix::app
