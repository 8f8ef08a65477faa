#include "app/MonitorApp.h"

#include <QDir>
#include <QMessageBox>
#include <memory>
#include <optional>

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
#include "core/result/Outcome.h"
#include "generated/TelvixApplicationId.h"
#include "publish/VehicleViewer.h"
#include "serial/discovery/UdevPortNameSource.h"
#include "session/RecordingKind.h"
#include "sim/CaptureFile.h"
#include "sim/SimulatorRunner.h"

namespace telvix::app {

MonitorApp::MonitorApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Lets the desktop match the window to its installed menu entry and icon.
    setDesktopFileName(QString::fromLatin1(kApplicationId));
    UseDialogStyle();
}

int MonitorApp::Run(const AppOptions& options) {
    std::string problem;
    const std::optional<sim::RunnerOptions> module = VirtualModuleFor(options, problem);
    if (!problem.empty()) {
        QMessageBox::critical(nullptr, QString::fromLatin1(text::kMessageCaption),
                              QString::fromLatin1("The capture could not be played: ") +
                                  QString::fromStdString(problem));
        return 1;
    }
    const bool playsCapture = module && module->replay;
    // The demo module outlives the window, so the window never sees it go away.
    std::unique_ptr<sim::SimulatorRunner> demo;
    if (module) {
        core::OutcomeOf<std::unique_ptr<sim::SimulatorRunner>> opened =
            sim::SimulatorRunner::Open(*module);
        if (!opened) {
            QMessageBox::critical(nullptr, QString::fromLatin1(text::kMessageCaption),
                                  QString::fromLatin1("The demo module could not be started: ") +
                                      QString::fromLocal8Bit(opened.Text()));
            return 1;
        }
        demo = std::move(*opened);
        demo->Start();
    }
    serial::UdevPortNameSource ports;
    StartUpPlan plan = PlanStartUp(options, demo ? demo->DevicePath() : std::string(),
                                   QDir::currentPath().toStdString(), ports);
    MainWindow window(std::move(plan.link));
    if (!window.StartedUp()) {
        return 1;
    }
    // The program ends with its window, whatever other window is still open.
    connect(&window, &MainWindow::Closed, this, &QCoreApplication::quit);
    TrendsFeature trends(window, TrendLimitsFromSettings(AppSettingsFile()));
    RemoteFeature remote(window, options.remote);
    SessionsFeature sessions(window);
    RestartTrendsWithReplay(sessions.Replay(), trends);
    WatchFirstPaint(window.Dialog());
    window.show();
    if (!options.recording.empty() && !playsCapture) {
        sessions.Replay().Open(QString::fromStdString(options.recording));
    } else if (options.connect || playsCapture) {
        window.ConnectAtStartUp(plan.connection);
    }
    exec();
    return 0;
}

std::optional<sim::RunnerOptions> VirtualModuleFor(const AppOptions& options,
                                                   std::string& problem) {
    const bool capture =
        !options.recording.empty() &&
        session::KindOfRecording(options.recording) == session::RecordingKind::RawCapture;
    if (!capture) {
        return options.demo ? std::optional(sim::RunnerOptions{}) : std::nullopt;
    }
    sim::ReplayRefusal refusal;
    sim::RunnerOptions module;
    module.replay = sim::OpenCaptureFile(options.recording, refusal);
    if (!module.replay) {
        problem = refusal.reason;
        return std::nullopt;
    }
    module.waitForReader = true;
    return module;
}

LinkOptions LinkOptionsFor(const AppOptions& options, const std::string& demoPort,
                           const std::string& workingDirectory) {
    LinkOptions link;
    for (const std::string& port : options.ports) {
        link.extraPorts.push_back(ResolvePortArgument(port, workingDirectory));
    }
    if (!link.extraPorts.empty()) {
        link.selectAtStartUp = link.extraPorts.front();
    }
    if (!demoPort.empty()) {
        link.extraPorts.push_back(demoPort);
        link.selectAtStartUp = demoPort;
    }
    return link;
}

// Ports given on the command line come first (a vehicle's broker URL before the demo module's
// port before the first --port, as the list selects them); otherwise the device used last where
// it is now, listed like a given port when discovery does not find it (a socat link).
StartUpPlan PlanStartUp(const AppOptions& options, const std::string& demoPort,
                        const std::string& workingDirectory, serial::PortNameSource& ports) {
    StartUpPlan plan{LinkOptionsFor(options, demoPort, workingDirectory), {}};
    // The vehicle's entry is added, and selected, once the window has its remote feature.
    if (options.remote.url) {
        plan.connection.entry = publish::VehicleViewer::EntryNameOf(*options.remote.url);
        return plan;
    }
    if (!plan.link.selectAtStartUp.empty()) {
        plan.connection.entry = plan.link.selectAtStartUp;
        return plan;
    }
    plan.connection = LocateRememberedDevice(ports);
    if (plan.connection.entry.starts_with('/')) {
        plan.link.extraPorts.push_back(plan.connection.entry);
    }
    plan.link.selectAtStartUp = plan.connection.entry;
    return plan;
}

}  // namespace telvix::app
