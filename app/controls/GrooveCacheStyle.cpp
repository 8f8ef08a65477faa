#include "app/controls/GrooveCacheStyle.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

namespace telvix::app {
namespace {

// The raster engine shares a blend among threads from about 96 lines on, also the copy of a
// pixmap where the painter clips to more than one rectangle (a partial repaint): the groove
// goes over in bands well below that, each blended on the painting thread.
constexpr int kBandLines = 32;

void CopyInBands(QPainter& painter, const QPoint& at, const QPixmap& pixmap) {
    const qreal pixelRatio = pixmap.devicePixelRatio();
    const QSize size = pixmap.deviceIndependentSize().toSize();
    for (int top = 0; top < size.height(); top += kBandLines) {
        const int lines = std::min(kBandLines, size.height() - top);
        const QRectF source(0, top * pixelRatio, size.width() * pixelRatio, lines * pixelRatio);
        painter.drawPixmap(QPointF(at.x(), at.y() + top), pixmap, source);
    }
}

}  // namespace

GrooveCacheStyle::GrooveCacheStyle(QStyle* base) : QProxyStyle(base) {}

void GrooveCacheStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || painter == nullptr ||
        !CanCopyGroove(*bar, *painter)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const qreal pixelRatio = painter->device()->devicePixelRatio();
    CopyInBands(*painter, bar->rect.topLeft(), Groove(*bar, pixelRatio, widget));
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

// A copy lands on the same pixels as a fill only where the painter neither rotates nor
// scales beyond the device's own whole pixel ratio and shifts by whole device pixels, and
// blends the ordinary way. A bar that fades in and out (a transient one) draws its groove with
// the fade's opacity: left as it is.
bool GrooveCacheStyle::CanCopyGroove(const QStyleOptionSlider& bar, const QPainter& painter) const {
    const QTransform& transform = painter.deviceTransform();
    const qreal pixelRatio = painter.device()->devicePixelRatio();
    const auto whole = [](qreal value) { return value == std::floor(value); };
    const bool wholePixels = transform.type() <= QTransform::TxScale && whole(pixelRatio) &&
                             transform.m11() == pixelRatio && transform.m22() == pixelRatio &&
                             whole(transform.dx()) && whole(transform.dy());
    return (bar.subControls & SC_ScrollBarGroove) != 0 && !bar.rect.isEmpty() && wholePixels &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           !styleHint(SH_ScrollBar_Transient, &bar, nullptr);
}

GrooveCacheStyle::GrooveLook GrooveCacheStyle::LookOf(const QStyleOptionSlider& bar,
                                                      qreal pixelRatio) {
    GrooveLook look;
    look.size = bar.rect.size();
    look.pixelRatio = pixelRatio;
    look.orientation = bar.orientation;
    look.direction = bar.direction;
    look.palette = bar.palette.cacheKey();
    look.colorGroup = bar.palette.currentColorGroup();
    look.state = static_cast<int>(bar.state);
    look.activeSubControls = static_cast<int>(bar.activeSubControls);
    return look;
}

const QPixmap& GrooveCacheStyle::Groove(const QStyleOptionSlider& bar, qreal pixelRatio,
                                        const QWidget* widget) const {
    const GrooveLook look = LookOf(bar, pixelRatio);
    const auto found =
        std::find_if(m_grooves.begin(), m_grooves.end(),
                     [&look](const CachedGroove& kept) { return kept.look == look; });
    if (found != m_grooves.end()) {
        return found->pixmap;
    }
    QPixmap pixmap(bar.rect.size() * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QStyleOptionSlider grooveOnly = bar;
    grooveOnly.rect.moveTo(0, 0);
    grooveOnly.subControls = SC_ScrollBarGroove;
    grooveOnly.styleObject = nullptr;  // no fade bookkeeping for a picture
    {
        QPainter painter(&pixmap);
        QProxyStyle::drawComplexControl(CC_ScrollBar, &grooveOnly, &painter, widget);
    }
    ++m_groovesDrawn;
    if (m_grooves.size() == kCachedGrooves) {
        m_grooves.pop_back();
    }
    m_grooves.push_front({look, pixmap});
    return m_grooves.front().pixmap;
}

}  // namespace telvix::app
