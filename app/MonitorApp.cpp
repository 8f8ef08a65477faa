#include "MonitorApp.h"

#include <QDir>
#include <QMessageBox>
#include <optional>
#include <system_error>

#include "AppText.h"
#include "MonitorDialog.h"
#include "Resources.h"
#include "SimulatorRunner.h"
#include "StartupProbe.h"
#include "TelvixApplicationId.h"
#include "shell/MainWindow.h"

namespace telvix {

MonitorApp::MonitorApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Lets the desktop match the window to its installed menu entry and icon.
    setDesktopFileName(QString::fromLatin1(kApplicationId));
    UseDialogStyle();
}

int MonitorApp::Run(const AppOptions& options) {
    // The demo module outlives the window, so the window never sees it go away.
    std::optional<SimulatorRunner> demo;
    if (options.demo) {
        try {
            demo.emplace(RunnerOptions{});
        } catch (const std::system_error& error) {
            QMessageBox::critical(nullptr, QString::fromLatin1(text::kMessageCaption),
                                  QString::fromLatin1("The demo module could not be started: ") +
                                      QString::fromLocal8Bit(error.what()));
            return 1;
        }
        demo->Start();
    }
    MainWindow window(LinkOptionsFor(options, demo ? demo->DevicePath() : std::string(),
                                     QDir::currentPath().toStdString()));
    if (!window.StartedUp()) {
        return 1;
    }
    WatchFirstPaint(window.Dialog());
    window.show();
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

}  // namespace telvix
