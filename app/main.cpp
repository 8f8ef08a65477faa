#include <iostream>
#include <string>
#include <vector>

#include "app/MonitorApp.h"
#include "app/process/DisplayTransfer.h"
#include "app/process/MemoryPolicy.h"
#include "app/process/Options.h"
#include "app/process/StartupProbe.h"

int main(int argc, char** argv) {
    telvix::app::StartClock();
    // Parsed before the toolkit starts, so --help and --version work without a display.
    const telvix::app::AppCommandLine commandLine =
        telvix::app::ParseAppCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    std::cout << commandLine.output;
    std::cerr << commandLine.error;
    if (!commandLine.options) {
        return commandLine.exitCode;
    }
    // The toolkit gets no arguments: every one of them was ours.
    int toolkitArgc = 1;
    telvix::app::ReturnLargeBuffersAtOnce();
    telvix::app::CopyRepaintsToTheDisplay();
    telvix::app::MonitorApp app(toolkitArgc, argv);
    return app.Run(*commandLine.options);
}
