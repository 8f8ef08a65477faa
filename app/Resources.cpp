/*
 * Supplies the look the dialogs share: style, font, application icon and the pixel ratio for
 * rendering images. AppIcon registers the built-in resources itself before it renders from them,
 * so its callers need no prior LoadResources.
 */
#include "app/Resources.h"

#include <QApplication>
#include <QScreen>
#include <QStyleFactory>
#include <algorithm>

#include "app/controls/GrooveCacheStyle.h"
#include "app/indicators/IndicatorImages.h"
#include "app/layout/DialogTemplate.h"

// Resources compiled into a static library need an explicit registration; the macro must be
// used outside any namespace.
static void RegisterTelvixResources() {
    Q_INIT_RESOURCE(telvix);
}

namespace telvix::app {

void LoadResources() {
    // The initialiser of a function-local static runs once, even when first calls come from
    // several threads.
    static const bool registered = [] {
        RegisterTelvixResources();
        return true;
    }();
    (void)registered;
}

QIcon AppIcon() {
    LoadResources();
    const qreal ratio = HighestDevicePixelRatio();
    QIcon icon;
    icon.addPixmap(RenderSvg(QStringLiteral(":/icons/telvix-32.svg"), 32, ratio));
    icon.addPixmap(RenderSvg(QStringLiteral(":/icons/telvix-16.svg"), 16, ratio));
    return icon;
}

QFont DialogFont() {
    QFont font(QStringLiteral("Sans Serif"), kDialogFontPointSize);
    // The hint steers Qt to a sans-serif substitute where the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

qreal HighestDevicePixelRatio() {
    // Starting at 1.0 covers an empty screen list; screens at 1.0 and 2.0 give 2.0.
    qreal highest = 1.0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        highest = std::max(highest, screen->devicePixelRatio());
    }
    return highest;
}

}  // namespace telvix::app

namespace telvix::app {

void UseDialogStyle() {
    // QApplication takes ownership of the style, so nothing here deletes it.
    QApplication::setStyle(new GrooveCacheStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

}  // namespace telvix::app
