#pragma once

#include <QPixmap>
#include <QProxyStyle>
#include <deque>

class QStyleOptionSlider;

namespace telvix::app {

// The base style, drawn the same, with a scroll bar's groove copied from a pixmap instead of
// filled anew each time. The groove is a gradient as long as the bar, and Qt's raster engine
// shares every blended fill of more than about a hundred lines among the threads of the global
// thread pool and waits for them. A log pane that grows repaints its scroll bar with every line,
// so every line woke those threads several times. A pixmap copied unscaled in short bands is
// not shared out.
// The pixmap is drawn by the base style itself, once per size, palette and state; the handle and
// the arrows are still drawn by the base style straight onto the bar, over the groove as before.
class GrooveCacheStyle : public QProxyStyle {
    Q_OBJECT

  public:
    // Takes ownership of `base`.
    explicit GrooveCacheStyle(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

    // How often a groove was drawn anew rather than copied, for the tests.
    int GroovesDrawn() const { return m_groovesDrawn; }

  private:
    bool CanCopyGroove(const QStyleOptionSlider& bar, const QPainter& painter) const;
    const QPixmap& Groove(const QStyleOptionSlider& bar, qreal pixelRatio,
                          const QWidget* widget) const;

    // What the groove's pixels depend on; a change of any of them draws it anew.
    struct GrooveLook {
        QSize size;
        qreal pixelRatio = 0;
        int orientation = 0;
        int direction = 0;
        qint64 palette = 0;
        int colorGroup = 0;
        int state = 0;
        int activeSubControls = 0;
        bool operator==(const GrooveLook&) const = default;
    };
    static GrooveLook LookOf(const QStyleOptionSlider& bar, qreal pixelRatio);

    struct CachedGroove {
        GrooveLook look;
        QPixmap pixmap;
    };
    // The grooves of the last few looks, newest first: a window has a few bars of a few sizes.
    static constexpr std::size_t kCachedGrooves = 8;
    mutable std::deque<CachedGroove> m_grooves;
    mutable int m_groovesDrawn = 0;
};

}  // namespace telvix::app
