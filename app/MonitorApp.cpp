#include "app/MonitorApp.h"

#include <QDir>
#include <QMessageBox>
#include <optional>
#include <system_error>

#include "app/Resources.h"
#include "app/dialog/AppText.h"
#include "app/dialog/MonitorDialog.h"
#include "app/process/StartupProbe.h"
#include "app/recordings/ReplayTrends.h"
#include "app/recordings/SessionsFeature.h"
#include "app/remote/RemoteFeature.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MainWindow.h"
#include "app/shell/RememberedPort.h"
#include "app/trends/TrendSettings.h"
#include "app/trends/TrendsFeature.h"
#include "generated/TelvixApplicationId.h"
#include "serial/discovery/UdevPortNameSource.h"
#include "sim/SimulatorRunner.h"

namespace telvix::app {

MonitorApp::MonitorApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Lets the desktop match the window to its installed menu entry and icon.
    setDesktopFileName(QString::fromLatin1(kApplicationId));
    UseDialogStyle();
}

int MonitorApp::Run(const AppOptions& options) {
    // The demo module outlives the window, so the window never sees it go away.
    std::optional<sim::SimulatorRunner> demo;
    if (options.demo) {
        try {
            demo.emplace(sim::RunnerOptions{});
        } catch (const std::system_error& error) {
            QMessageBox::critical(nullptr, QString::fromLatin1(text::kMessageCaption),
                                  QString::fromLatin1("The demo module could not be started: ") +
                                      QString::fromLocal8Bit(error.what()));
            return 1;
        }
        demo->Start();
    }
    LinkOptions link = LinkOptionsFor(options, demo ? demo->DevicePath() : std::string(),
                                      QDir::currentPath().toStdString());
    // Ports given on the command line come first; otherwise the device used last, if present.
    if (link.selectAtStartUp.empty() && options.ports.empty()) {
        serial::UdevPortNameSource ports;
        link.selectAtStartUp = RememberedPortToSelect(ports);
    }
    MainWindow window(std::move(link));
    if (!window.StartedUp()) {
        return 1;
    }
    TrendsFeature trends(window, TrendLimitsFromSettings(AppSettingsFile()));
    RemoteFeature remote(window, options.remote);
    SessionsFeature sessions(window);
    RestartTrendsWithReplay(sessions.Replay(), trends);
    WatchFirstPaint(window.Dialog());
    window.show();
    if (!options.session.empty()) {
        sessions.Replay().Open(QString::fromStdString(options.session));
    } else if (options.connect) {
        window.StartLink();
    }
    exec();
    return 0;
}

LinkOptions LinkOptionsFor(const AppOptions& options, const std::string& demoPort,
                           const std::string& workingDirectory) {
    LinkOptions link;
    for (const std::string& port : options.ports) {
        link.extraPorts.push_back(ResolvePortArgument(port, workingDirectory));
    }
    if (!demoPort.empty()) {
        link.extraPorts.push_back(demoPort);
        link.selectAtStartUp = demoPort;
    }
    return link;
}

}  // namespace telvix::app
