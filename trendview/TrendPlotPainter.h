#pragma once

#include <QRect>

#include "trend/TrendHistory.h"
#include "trendview/TrendPlotLayout.h"
#include "trendview/TrendPlotRequest.h"

class QPainter;

namespace telvix::trendview {

// Draws a laid-out plot: background, time grid, one value axis per unit, the series as lines
// that stop at gaps, the legend and, when the request has one, the cursor with the time and every
// shown series' value there. The same drawing serves the window, the image exports and the
// command line.
void PaintTrendPlot(QPainter& painter, const TrendPlotLayout& layout,
                    const trend::TrendHistory& history, const TrendPlotRequest& request);

// Only the cursor at `cursor` with its read-out, over a plot drawn before.
void PaintTrendCursor(QPainter& painter, const TrendPlotLayout& layout,
                      const trend::TrendHistory& history, core::EventTime cursor);

// Lays out and draws in one step.
TrendPlotLayout PaintTrendPlot(QPainter& painter, const QRect& bounds,
                               const trend::TrendHistory& history, const TrendPlotRequest& request);

// The value-axis ticks: round numbers (1, 2 or 5 times a power of ten apart) within the range.
std::vector<double> ValueTicks(double low, double high, int most);
// The time-axis step: a round duration that puts at most `most` ticks into the span.
core::EventTime TimeStep(core::EventTime span, int most);

}  // namespace telvix::trendview
