#pragma once

// What the tests of telvix-cli's live modes share: their patience, the program's command line
// and the simulator as a process (TELVIX_CLI and TELVIX_SIM name the programs).

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/process-support/SimulatorProcess.h"

namespace telvix::test {

// Only ever reached when something hangs.
inline constexpr std::chrono::seconds kPatience{30};

// telvix-cli with the given arguments.
inline std::vector<std::string> Cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TELVIX_CLI);
    return arguments;
}

// telvix-sim with the given options, serving its pseudo-terminal until the test ends.
struct Simulator : SimulatorProcess {
    explicit Simulator(std::vector<std::string> options)
        : SimulatorProcess(TELVIX_SIM, std::move(options)) {}
};

}  // namespace telvix::test
