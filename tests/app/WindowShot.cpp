// Saves a picture of the main window as the display shows it: at start-up, after the telemetry
// frames given as further arguments have been fed to it, or with "--demo SECONDS" after that
// long connected to the demo module. TELVIX_SHOT_PALETTE=dark shows it on a dark desktop
// palette; TELVIX_SHOT_WHAT=legend takes the Indicator Legend window instead. For inspection
// by eye.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <optional>
#include <string>

#include "app/MonitorApp.h"
#include "app/Resources.h"
#include "app/dialog/MonitorDialog.h"
#include "app/indicators/IndicatorLegend.h"
#include "app/shell/MainWindow.h"
#include "core/display/ControlIds.h"
#include "core/protocol/TelemetryFrame.h"
#include "sim/SimulatorRunner.h"
#include "tests/window-support/DarkPalette.h"

namespace {

// Lets the window reach the screen and finish painting.
void SettleEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    telvix::app::UseDialogStyle();
    if (qEnvironmentVariable("TELVIX_SHOT_PALETTE") == QStringLiteral("dark")) {
        QApplication::setPalette(telvix::test::DarkPalette());
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [frame-text...]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariable("TELVIX_SHOT_WHAT") == QStringLiteral("legend")) {
        telvix::app::IndicatorLegend legend;
        legend.show();
        SettleEvents(300);
        return legend.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    const bool demo = argc == 4 && std::string(argv[2]) == "--demo";
    std::optional<telvix::sim::SimulatorRunner> module;
    std::string demoPort;
    if (demo) {
        module.emplace(telvix::sim::RunnerOptions{});
        module->Start();
        demoPort = module->DevicePath();
    }
    telvix::app::MainWindow window(telvix::app::LinkOptionsFor(
        telvix::app::AppOptions{.demo = demo, .ports = {}}, demoPort, "/"));
    telvix::app::MonitorDialog& dialog = window.Dialog();
    window.show();
    SettleEvents(300);
    if (demo) {
        qobject_cast<QAbstractButton*>(dialog.Control(telvix::core::ids::kStartStopButton))
            ->click();
        SettleEvents(1000 * std::stoi(argv[3]));
    }
    for (int arg = 2; arg < argc && !demo; ++arg) {
        for (char byte : telvix::core::EncodeTelemetryFrame(argv[arg])) {
            dialog.OnByteReceived(static_cast<std::uint8_t>(byte));
        }
    }
    SettleEvents(300);
    QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull()) {
        shot = window.grab();
    }
    std::printf("%s: window %dx%d, picture %dx%d, title \"%s\"\n", argv[1], window.width(),
                window.height(), shot.width(), shot.height(), qPrintable(window.windowTitle()));
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
