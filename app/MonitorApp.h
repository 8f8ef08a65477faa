#pragma once

#include <QApplication>
#include <optional>
#include <string>

#include "app/link/SerialLink.h"
#include "app/process/Options.h"
#include "app/shell/StartUpConnection.h"
#include "serial/discovery/PortNameSource.h"
#include "sim/SimulatorRunner.h"

namespace telvix::app {

// The application: runs the main window; the process ends when it closes, whatever other window
// of the program is still open.
class MonitorApp : public QApplication {
    Q_OBJECT

  public:
    MonitorApp(int& argc, char** argv);

    // 0 once the window has ended (its result is of no interest); 1 when it could not start.
    int Run(const AppOptions& options = {});
};

// The virtual module the window runs inside itself: --demo's vehicle, or a raw capture given
// as the recording (told by its content, as telvix-cli tells it), played as telvix-sim --replay
// plays it once the window opens the port. Nothing when there is none, or when the capture
// cannot be opened (then `problem` says why).
std::optional<sim::RunnerOptions> VirtualModuleFor(const AppOptions& options, std::string& problem);

// The window's ports for the given options: the --port entries (relative paths taken from
// `workingDirectory`), the first of them selected, and, when `demoPort` is not empty, the demo
// module's port, selected instead.
LinkOptions LinkOptionsFor(const AppOptions& options, const std::string& demoPort,
                           const std::string& workingDirectory);

// The window's start-up: its ports, and the entry that --connect opens (a --mqtt vehicle's, else
// the demo module's port, else the first --port, else the device used last, found among
// `ports`, or nothing).
struct StartUpPlan {
    LinkOptions link;
    StartUpConnection connection;
};
StartUpPlan PlanStartUp(const AppOptions& options, const std::string& demoPort,
                        const std::string& workingDirectory, serial::PortNameSource& ports);

}  // namespace telvix::app
