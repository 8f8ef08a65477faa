// telvix-sim: a virtual module on a pseudo-terminal.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/RecordingKind.h"
#include "sim/CaptureFile.h"
#include "sim/DeviceLink.h"
#include "sim/SessionFeed.h"
#include "sim/SimCommandLine.h"
#include "sim/SimulatorRunner.h"

namespace {

// SIGINT and SIGTERM are taken by sigtimedwait in the main thread only; blocking them before
// the simulator's thread starts keeps them away from it.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Waits up to 100 ms for a blocked signal and takes it off the pending set; a timeout returns -1
// and so reads as false. This wait is also what paces the loop in Run.
bool StopSignalArrived(const sigset_t& signals) {
    const timespec pollInterval{0, 100'000'000};
    return sigtimedwait(&signals, nullptr, &pollInterval) > 0;
}

// A file that cannot be played ends the simulator as the command-line tool ends for it: status
// 2 for a file that is no usable input, 1 for a damaged session.
std::optional<int> OpenReplay(telvix::sim::SimSettings& settings) {
    // Here and below, nullopt means carry on: either no replay was asked for or it opened. A
    // number is the exit status.
    if (settings.replayPath.empty()) {
        return std::nullopt;
    }
    telvix::sim::ReplayRefusal refusal;
    if (telvix::session::KindOfRecording(settings.replayPath) ==
        telvix::session::RecordingKind::Session) {
        // The speed setting reaches the runner only for a session; a capture file leaves the
        // runner's replaySpeed as it was.
        settings.runner.replay = telvix::sim::OpenSessionReplay(settings.replayPath, refusal);
        settings.runner.replaySpeed = settings.replaySpeed;
    } else {
        settings.runner.replay = telvix::sim::OpenCaptureFile(settings.replayPath, refusal);
    }
    if (settings.runner.replay) {
        return std::nullopt;
    }
    std::cerr << "telvix-sim: " << refusal.reason << '\n';
    return refusal.damaged ? 1 : 2;
}

int Run(telvix::sim::SimSettings settings) {
    if (const std::optional<int> refused = OpenReplay(settings)) {
        return *refused;
    }
    // Must come before Start, as a thread inherits the signal mask of the one creating it. A
    // signal arriving from here on stays pending until the loop's first poll takes it.
    const sigset_t signals = BlockStopSignals();
    telvix::core::OutcomeOf<std::unique_ptr<telvix::sim::SimulatorRunner>> opened =
        telvix::sim::SimulatorRunner::Open(settings.runner);
    if (!opened) {
        std::cerr << "telvix-sim: " << opened.Text() << '\n';
        return 1;
    }
    // The first star unwraps the outcome, the second the unique_ptr. The runner stays owned by
    // opened, and link, declared later, is destroyed before it.
    telvix::sim::SimulatorRunner& runner = **opened;
    std::optional<telvix::sim::DeviceLink> link;
    if (!settings.linkPath.empty()) {
        link.emplace(settings.linkPath, runner.DevicePath());
        if (link->Error() != 0) {
            std::cerr << "telvix-sim: cannot make the link " << settings.linkPath << ": "
                      << std::strerror(link->Error()) << '\n';
            return 1;
        }
    }
    // Printed only once any link is in place, and flushed by endl so that a program reading
    // through a pipe gets the path at once.
    std::cout << runner.DevicePath() << std::endl;

    runner.Start();
    while (!StopSignalArrived(signals)) {
        // The zero timeout leaves the waiting to StopSignalArrived, so a finished run is noticed
        // about 100 ms later at most.
        if (runner.WaitUntilFinished(std::chrono::milliseconds(0))) {
            break;
        }
    }
    // Reached after a signal and after a finished run alike; the error is read only after this
    // call.
    runner.Stop();
    if (const std::string error = runner.Error(); !error.empty()) {
        std::cerr << "telvix-sim: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    telvix::sim::SimCommandLine commandLine = telvix::sim::ParseSimCommandLine(arguments);
    std::cout << commandLine.output;
    std::cerr << commandLine.error;
    // Without settings there is nothing to run, and the parser's exit code becomes the program's.
    if (!commandLine.settings) {
        return commandLine.exitCode;
    }
    try {
        return Run(std::move(*commandLine.settings));
    } catch (const std::exception& error) {
        std::cerr << "telvix-sim: " << error.what() << '\n';
        return 1;
    }
}
