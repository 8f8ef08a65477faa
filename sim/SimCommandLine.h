#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/SimulatorRunner.h"

namespace telvix::sim {

// What telvix-sim was asked to do.
struct SimSettings {
    RunnerOptions runner;      // runner.replay stays empty: the file is opened later
    std::string linkPath;      // --link; empty: none
    std::string replayPath;    // --replay; empty: none
    double replaySpeed = 1.0;  // --speed of a session's replay; 0: as fast as possible
};

struct SimCommandLine {
    std::optional<SimSettings> settings;  // set when the simulator should run
    int exitCode = 0;                     // otherwise: the status to exit with
    std::string output;                   // help or version text, for standard output
    std::string error;                    // a usage error, for standard error
};

// Parses telvix-sim's arguments (without the program name). Never exits, prints or touches
// the file system, so it can be called freely from tests.
SimCommandLine ParseSimCommandLine(const std::vector<std::string>& arguments);

}  // namespace telvix::sim
