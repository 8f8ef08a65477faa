#pragma once

#include "cli/CommandLine.h"

namespace telvix::cli {

// telvix-cli plot FILE --out IMAGE: reads the recording into a trend history and draws the
// chosen series over the chosen range into the image, off screen. Returns the exit status.
int RunPlot(const PlotSettings& settings);

}  // namespace telvix::cli
