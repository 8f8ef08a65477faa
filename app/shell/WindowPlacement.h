#pragma once

#include <QObject>
#include <QSize>
#include <functional>

class QSettings;
class QWidget;

namespace telvix::app {

// The window's size and position: restored from the settings at start-up, stored again when
// the window closes, under "window/geometry". Whatever the stored or natural size, the window
// opens with its whole frame (title bar included) inside the screen's available area, so on a
// small screen it opens at the available size and its scroll area shows the rest.
class WindowPlacement : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kGeometryKey = "window/geometry";
    // The window's size when `wanted` does not fit into `room`; by default `wanted` bounded to
    // `room`.
    using SizeFit = std::function<QSize(QSize wanted, QSize room)>;

    // `settings` must outlive this.
    WindowPlacement(QWidget& window, QSettings& settings, SizeFit fit = {});

    // Shrinks and moves the window so that its frame lies within the available area.
    void FitFrameToScreen();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& m_window;
    QSettings& m_settings;
    SizeFit m_fit;
    bool m_fitted = false;
};

}  // namespace telvix::app
