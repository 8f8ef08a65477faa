#pragma once

#include <QApplication>
#include <string>

#include "app/link/SerialLink.h"
#include "app/process/Options.h"

namespace telvix::app {

// The application: runs the main window modally; the process ends with it.
class MonitorApp : public QApplication {
    Q_OBJECT

  public:
    MonitorApp(int& argc, char** argv);

    // 0 once the window has ended (its result is of no interest); 1 when it could not start.
    int Run(const AppOptions& options = {});
};

// The window's ports for the given options: the --port entries (relative paths taken from
// `workingDirectory`) and, when `demoPort` is not empty, the demo module's port, selected.
LinkOptions LinkOptionsFor(const AppOptions& options, const std::string& demoPort,
                           const std::string& workingDirectory);

}  // namespace telvix::app
