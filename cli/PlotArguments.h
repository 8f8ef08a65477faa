#pragma once

#include "args/Command.h"
#include "cli/CommandLine.h"

namespace telvix::cli {

// Adds `plot` with its options to the program's command line, filling `settings`.
args::Command& AddPlot(args::Command& program, PlotSettings& settings);

}  // namespace telvix::cli
