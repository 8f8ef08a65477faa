#pragma once

#include <string>

#include "trend/TrendHistory.h"
#include "trendview/TrendPlotRequest.h"

namespace telvix::trendview {

inline constexpr int kPlotFileWidth = 1280;
inline constexpr int kPlotFileHeight = 720;

// Draws the plot into a PNG or SVG file (chosen by the name's ending, .png or .svg) without a
// display: a program that has no Qt application yet gets an off-screen one. Needs no Qt type
// of its caller. Returns an error text, empty on success.
std::string WriteTrendPlotFile(const trend::TrendHistory& history, const TrendPlotRequest& request,
                               const std::string& path, int width = kPlotFileWidth,
                               int height = kPlotFileHeight);

}  // namespace telvix::trendview
