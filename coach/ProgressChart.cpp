/*
 * Turns a history's progress points into plot coordinates. The newest maxPoints are kept, the
 * right axis gets a round top, each point becomes one mark per line, and the marks are then joined
 * by dots. The order matters: lost marks are divided by lostTop, and the dots are laid between
 * finished marks.
 */
#include "coach/ProgressChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace coach {

namespace {

// 1, 2 or 5 times a power of ten, at least value.
double NiceCeiling(double value) {
    // The logarithm below needs a positive value; 1 also keeps lostTop usable as a divisor when
    // nothing was given up.
    if (value <= 0) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    // For 37 the power is 10, so 10 and 20 are too small and 50 is returned. The tolerance keeps a
    // rounding error from pushing an exact fit to the next step.
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value - 1e-12) return step * power;
    return 10 * power;
}

void Dots(const std::vector<ChartPoint>& marks, float spacing, std::vector<ChartPoint>& out) {
    if (marks.size() == 1) out.push_back(marks[0]);
    for (std::size_t i = 1; i < marks.size(); ++i) {
        const ChartPoint a = marks[i - 1], b = marks[i];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // Spacing is an upper bound: a length of 10 at spacing 3 gives 4 steps of 2.5, so a dot
        // lands exactly on each mark.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
        // Later segments start at 1, because the previous segment already placed their shared
        // mark.
        for (int k = i == 1 ? 0 : 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
}

}  // namespace

ProgressChartLayout LayOutProgress(const std::vector<ProgressPoint>& all, float width, float height, float spacing,
                                   std::size_t maxPoints) {
    ProgressChartLayout out;
    const std::size_t first = all.size() > maxPoints ? all.size() - maxPoints : 0;
    const std::vector<ProgressPoint> points(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());

    double lostMax = 0;
    for (const auto& p : points) lostMax = std::max(lostMax, p.LostPer100());
    out.lostTop = NiceCeiling(lostMax);

    // x: the end of each run of hands, counted from the first hand shown.
    std::int64_t handsBefore = 0;
    // Hands of the dropped points still count in the labels, so the axis shows positions in the
    // whole input.
    for (std::size_t i = 0; i < first; ++i) handsBefore += all[i].hands;
    std::int64_t total = 0;
    for (const auto& p : points) total += p.hands;
    // At least 1, so an empty history does not divide by zero; as a double it also keeps done /
    // span from being an integer division.
    const double span = std::max<std::int64_t>(total, 1);
    std::int64_t done = 0;
    for (const auto& p : points) {
        done += p.hands;
        const float x = static_cast<float>(done / span * width);
        out.accuracyMarks.push_back({x, static_cast<float>((1 - p.Accuracy()) * height)});
        out.lostMarks.push_back({x, static_cast<float>((1 - p.LostPer100() / out.lostTop) * height)});
    }
    Dots(out.accuracyMarks, spacing, out.accuracy);
    Dots(out.lostMarks, spacing, out.lost);

    // Five ticks on each axis; a short history's hand ticks stand at whole hands, each once.
    std::int64_t lastHand = -1;
    for (int k = 0; k <= 4; ++k) {
        const float f = static_cast<float>(k) / 4;
        const std::int64_t hand = std::llround(f * static_cast<double>(total));
        // With 2 hands the rounded ticks are 0, 1, 1, 2, 2, and the repeats are skipped.
        if (hand != lastHand)
            out.handTicks.push_back(
                {static_cast<float>(static_cast<double>(hand) / span * width), std::to_string(handsBefore + hand)});
        lastHand = hand;
        out.accuracyTicks.push_back({(1 - f) * height, std::to_string(25 * k) + " %"});
        char label[32];
        std::snprintf(label, sizeof label, "%.4g", out.lostTop * f);
        out.lostTicks.push_back({(1 - f) * height, label});
    }
    return out;
}

}  // namespace coach
