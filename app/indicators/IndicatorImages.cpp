/*
 * Renders the LED and lamp SVG resources to pixmaps in Build, so that a later lookup only picks a
 * finished image. The pixel ratio and the choice of unlit lamp colour are fixed in those pixmaps,
 * so a change of either needs another Build.
 */
#include "app/indicators/IndicatorImages.h"

#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <cmath>

namespace telvix::app {
namespace {

// The unlit symbols' grey in the lamp artwork, and the lighter one used on a dark background.
constexpr char kUnlitGrey[] = "#72706f";
constexpr char kUnlitGreyOnDark[] = "#8c8a89";

QString LampPath(std::string_view name, const char* state) {
    return QStringLiteral(":/lamps/%1_%2.svg")
        .arg(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
             QString::fromLatin1(state));
}

QPixmap Render(QSvgRenderer& renderer, int size, qreal devicePixelRatio) {
    // An SVG that could not be loaded gives a null pixmap.
    if (!renderer.isValid()) {
        return {};
    }
    // Rounded up so that no fraction of a pixel is cut off: size 15 at ratio 1.5 is 22.5, which
    // gives 23.
    const int devicePixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QPixmap image(devicePixels, devicePixels);
    // Set before the painter opens, so that it draws in logical units and the size-by-size square
    // below is scaled to device pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

QPixmap RenderUnlitLampOnDark(const QString& resourcePath, qreal devicePixelRatio) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The grey is swapped in the SVG source before parsing. The match is byte for byte, so artwork
    // that spells the colour differently, even in upper case, keeps its own.
    QSvgRenderer renderer(file.readAll().replace(kUnlitGrey, kUnlitGreyOnDark));
    return Render(renderer, core::kLampImageSize, devicePixelRatio);
}

}  // namespace

QPixmap RenderSvg(const QString& resourcePath, int size, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath);
    return Render(renderer, size, devicePixelRatio);
}

bool HasDarkBackground(const QPalette& palette) {
    // Lightness runs from 0 to 255: a grey of 127 counts as dark, 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

void IndicatorImages::Build(qreal devicePixelRatio, bool darkBackground) {
    m_darkBackground = darkBackground;
    m_led.off =
        RenderSvg(QStringLiteral(":/leds/led_off.svg"), core::kLedImageSize, devicePixelRatio);
    m_led.on =
        RenderSvg(QStringLiteral(":/leds/led_on.svg"), core::kLedImageSize, devicePixelRatio);
    for (std::size_t lamp = 0; lamp < core::kLampCount; ++lamp) {
        const std::string_view name = core::kLampTable[lamp].name;
        m_lamps[lamp].on = RenderSvg(LampPath(name, "on"), core::kLampImageSize, devicePixelRatio);
        m_lamps[lamp].off =
            darkBackground
                ? RenderUnlitLampOnDark(LampPath(name, "off"), devicePixelRatio)
                : RenderSvg(LampPath(name, "off"), core::kLampImageSize, devicePixelRatio);
    }
}

const QPixmap& IndicatorImages::LampImage(core::Lamp lamp, bool lit) const {
    // The enum value is the index, so core::Lamp must keep the order of kLampTable, by which Build
    // fills m_lamps.
    const Pair& pair = m_lamps[static_cast<std::size_t>(lamp)];
    return lit ? pair.on : pair.off;
}

}  // namespace telvix::app
