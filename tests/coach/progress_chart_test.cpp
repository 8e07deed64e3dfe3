/*
 * Hands lists of progress points to LayOutProgress and compares the positions and labels it
 * returns with values worked out by hand. A point carries, in order, its first hand's number, its
 * count of hands, how many were right and the units given up. Marks are in drawing coordinates
 * with y growing downwards, so full accuracy sits at 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/HoldOptions.h"
#include "coach/ProgressChart.h"

namespace coach {
namespace {

// Given-up amounts are handed over in these units, so 160 * kUnit shows on the chart as 160.
constexpr std::int64_t kUnit = analysis::HoldOptions::kCommonDraws;

TEST(ProgressChart, PointsLinesAndAxes) {
    // 100 hands all right, 100 half wrong giving up 160, 50 giving up 40.
    const std::vector<ProgressPoint> points = {
        {1, 100, 100, 0}, {101, 100, 50, 160 * kUnit}, {201, 50, 25, 40 * kUnit}};
    // A mark stands at the end of its point's hands: 100 / 250 * 500 = 200 for the first. Losses
    // are measured from the bottom, so 160 on an axis up to 200 gives y = 200 - 160 = 40.
    const auto chart = LayOutProgress(points, 500, 200, 4);
    ASSERT_EQ(chart.accuracyMarks.size(), 3u);
    EXPECT_FLOAT_EQ(chart.accuracyMarks[0].x, 200);  // 100 of 250 hands
    EXPECT_FLOAT_EQ(chart.accuracyMarks[0].y, 0);    // 100 % at the top
    EXPECT_FLOAT_EQ(chart.accuracyMarks[1].y, 100);  // 50 %
    EXPECT_FLOAT_EQ(chart.accuracyMarks[2].x, 500);
    EXPECT_DOUBLE_EQ(chart.lostTop, 200);  // 160 rounds up to 200
    EXPECT_FLOAT_EQ(chart.lostMarks[1].y, 40);
    EXPECT_FLOAT_EQ(chart.lostMarks[2].y, 120);  // 40 over 50 hands: 80 per 100

    // The dots run from the first point to the last without gaps.
    ASSERT_GT(chart.accuracy.size(), 2u);
    EXPECT_FLOAT_EQ(chart.accuracy.front().x, 200);
    EXPECT_FLOAT_EQ(chart.accuracy.back().x, 500);
    for (std::size_t i = 1; i < chart.accuracy.size(); ++i)
        EXPECT_LE(
            std::hypot(chart.accuracy[i].x - chart.accuracy[i - 1].x, chart.accuracy[i].y - chart.accuracy[i - 1].y),
            4.001f);

    ASSERT_EQ(chart.handTicks.size(), 5u);
    EXPECT_EQ(chart.handTicks.back().label, "250");
    EXPECT_EQ(chart.accuracyTicks.front().label, "0 %");
    EXPECT_EQ(chart.accuracyTicks.back().label, "100 %");
    EXPECT_EQ(chart.lostTicks[2].label, "100");
}

TEST(ProgressChart, ALongHistoryShowsItsLatestPoints) {
    std::vector<ProgressPoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({i * 100 + 1, 100, 90, 0});
    // Of 100 points the last 60 stay, so 40 * 100 = 4000 hands drop out and the axis starts there.
    const auto chart = LayOutProgress(points, 600, 300, 3, 60);
    EXPECT_EQ(chart.accuracyMarks.size(), 60u);
    EXPECT_EQ(chart.handTicks.front().label, "4000");
    EXPECT_EQ(chart.handTicks.back().label, "10000");
    EXPECT_DOUBLE_EQ(chart.lostTop, 1);  // nothing given up: the axis still has a scale
}

TEST(ProgressChart, NoHandsNoLines) {
    const auto chart = LayOutProgress({}, 600, 300);
    EXPECT_TRUE(chart.accuracy.empty());
    ASSERT_EQ(chart.handTicks.size(), 1u);
    EXPECT_EQ(chart.handTicks[0].label, "0");
    EXPECT_EQ(chart.accuracyTicks.size(), 5u);
}

TEST(ProgressChart, AShortHistoryTicksEachWholeHandOnceWhereItStands) {
    struct Case {
        std::int64_t hands;
        std::vector<std::string> labels;
    };
    // The labels are the quarters of the axis rounded to whole hands, repeats dropped: 5 hands
    // give 0, 1.25, 2.5, 3.75 and 5, hence 0, 1, 3, 4, 5.
    for (const auto& c : std::vector<Case>{{1, {"0", "1"}}, {3, {"0", "1", "2", "3"}}, {5, {"0", "1", "3", "4", "5"}}}) {
        const auto chart = LayOutProgress({{1, c.hands, c.hands, 0}}, 600, 300);
        std::vector<std::string> labels;
        for (const auto& t : chart.handTicks) {
            labels.push_back(t.label);
            // A tick is placed by its label, not by its quarter: with 3 hands the tick 1 is at
            // 200, not 150.
            EXPECT_FLOAT_EQ(t.at, std::stof(t.label) / static_cast<float>(c.hands) * 600) << c.hands;
        }
        EXPECT_EQ(labels, c.labels) << c.hands;
    }
}

}  // namespace
}  // namespace coach
