#pragma once

#include "Command.h"
#include "CommandLine.h"

namespace telvix::cli {

// Adds `plot` with its options to the program's command line, filling `settings`.
args::Command& AddPlot(args::Command& program, PlotSettings& settings);

}  // namespace telvix::cli
