// Saves a picture of the application window as the program shows it, with its menus and
// status bar: the program runs as telvix does (its settings in a folder of its own, so the
// window opens at its natural size). The picture is taken at start-up, after the telemetry
// frames given as further arguments have been fed to the window, or with "--demo SECONDS"
// after that long connected to the demo module (telvix --demo --connect).
// TELVIX_SHOT_PALETTE=dark chooses View -> Theme -> Dark; TELVIX_SHOT_WHAT=legend takes the
// Indicator Legend window instead. Prints the window's size, title, menus and status bar. For
// the README's pictures and inspection by eye.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/MonitorApp.h"
#include "app/Resources.h"
#include "app/dialog/MonitorDialog.h"
#include "app/indicators/IndicatorLegend.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ThemeSetting.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/SimulatorRunner.h"
#include "tests/window-support/DarkPalette.h"

namespace {

// Long enough for the window to reach the screen and finish painting.
constexpr int kSettleMs = 300;

telvix::app::MainWindow* ApplicationWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<telvix::app::MainWindow*>(window)) {
            return main;
        }
    }
    return nullptr;
}

QString MenuTitles(const telvix::app::MainWindow& window) {
    QStringList titles;
    for (const QAction* menu : window.menuBar()->actions()) {
        if (menu->isVisible()) {
            titles << menu->text().remove(QLatin1Char('&'));
        }
    }
    return titles.join(QLatin1Char(' '));
}

QString StatusText(telvix::app::MainWindow& window) {
    QStringList parts{window.statusBar()->currentMessage()};
    for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            parts << label->text();
        }
    }
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" | "));
}

// The window as the display shows it, then closed: the program ends with it.
bool Shoot(telvix::app::MainWindow& window, const QString& path) {
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull()) {
        shot = window.grab();
    }
    std::printf("%s: window %dx%d, picture %dx%d, title \"%s\", menus: %s, status: %s\n",
                qPrintable(path), window.width(), window.height(), shot.width(), shot.height(),
                qPrintable(window.windowTitle()), qPrintable(MenuTitles(window)),
                qPrintable(StatusText(window)));
    std::fflush(stdout);
    const bool saved = shot.save(path);
    window.close();
    return saved;
}

int ShootLegend(const QString& path) {
    telvix::app::IndicatorLegend legend;
    legend.show();
    bool saved = false;
    QTimer::singleShot(kSettleMs, &legend, [&] {
        saved = legend.grab().save(path);
        legend.close();
    });
    QApplication::exec();
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [--demo SECONDS | frame-text...]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const bool demo = argc == 4 && std::string(argv[2]) == "--demo";
    const int settleMs = demo ? 1000 * std::stoi(argv[3]) : kSettleMs;
    const std::vector<std::string> frames(argv + 2, demo ? argv + 2 : argv + argc);

    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const bool dark = qEnvironmentVariable("TELVIX_SHOT_PALETTE") == QStringLiteral("dark");
    if (dark) {
        telvix::app::AppSettingsFile().setValue(telvix::app::ThemeSetting::kKey,
                                                QStringLiteral("dark"));
    }
    int toolkitArgc = 1;
    telvix::app::MonitorApp app(toolkitArgc, argv);
    if (qEnvironmentVariable("TELVIX_SHOT_WHAT") == QStringLiteral("legend")) {
        telvix::app::ApplyTheme(dark ? telvix::app::Theme::Dark : telvix::app::Theme::System);
        return ShootLegend(path);
    }

    bool saved = false;
    QTimer::singleShot(kSettleMs, &app, [&] {
        telvix::app::MainWindow* window = ApplicationWindow();
        if (window == nullptr) {
            QApplication::quit();
            return;
        }
        for (const std::string& frame : frames) {
            for (char byte : telvix::core::EncodeTelemetryFrame(frame)) {
                window->Dialog().OnByteReceived(static_cast<std::uint8_t>(byte));
            }
        }
        QTimer::singleShot(settleMs, window,
                           [&saved, window, path] { saved = Shoot(*window, path); });
    });
    const int status = app.Run(telvix::app::AppOptions{.demo = demo, .ports = {}, .connect = demo});
    return status == 0 && saved ? 0 : 1;
}
