#pragma once
// Where the progress chart's lines and tick labels go: accuracy (left axis,
// 0 to 100 %) and value given up per 100 hands (right axis, per coin bet)
// against the hands played. Plot coordinates: x to the right, y down, both
// from the plot area's top-left corner.

#include <string>
#include <vector>

#include "coach/HistoryDb.h"

namespace coach {

struct ChartPoint {
    float x = 0;
    float y = 0;
};

struct ChartTick {
    float at = 0;  // x for the hand axis, y for the value axes
    std::string label;
};

struct ProgressChartLayout {
    // One dot every `spacing` along each line, ends included.
    std::vector<ChartPoint> accuracy;
    std::vector<ChartPoint> lost;
    // The points themselves, for markers.
    std::vector<ChartPoint> accuracyMarks;
    std::vector<ChartPoint> lostMarks;
    std::vector<ChartTick> handTicks;
    std::vector<ChartTick> accuracyTicks;
    std::vector<ChartTick> lostTicks;
    double lostTop = 1;  // the right axis runs from 0 to this
};

// At most maxPoints points: longer histories show their latest points.
ProgressChartLayout LayOutProgress(const std::vector<ProgressPoint>& points, float width, float height,
                                   float spacing = 3, std::size_t maxPoints = 60);

}  // namespace coach
