#pragma once
// The "Review" screen: the costliest mistakes (this run of the game, or all that
// the history keeps), each with its dealt cards, the hold, a best hold, both
// exact values, the cost and the strategy ranks; a replay of any of them; the
// progress chart; and the two practice drills.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "coach/HandRecord.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "screens/SceneController.h"

class ReviewController : public SceneController {
public:
    static constexpr int kRows = 3;

    struct Row {
        engine::GameObject* root = nullptr;
        std::array<engine::Image*, 5> cards{};
        std::array<engine::Text*, 5> marks{};  // "HELD", "BEST" under each card
        engine::Text* text = nullptr;
        engine::Button* replay = nullptr;
    };

    std::string SceneName() const override;
    void Start() override;
    // Hands still waiting for the coach's tables are shown once judged.
    void Update() override;
    // The chart is drawn again for the plot's new size.
    void OnOrientationChanged() override { DrawChart(); }

    // Bound in the layout.
    void ToggleScope();
    void Replay(int row);
    void DrillMistakes();
    void ToughHands();

    // Rebuilds the list and the chart from the history.
    void Refresh();

    std::array<Row, kRows> mRows{};
    engine::Text* mEmptyText = nullptr;
    engine::Text* mScopeText = nullptr;  // the scope button's label
    engine::Text* mSummaryText = nullptr;
    // Per pay table, once another than 9/6 was played in the scope.
    engine::Text* mTablesText = nullptr;
    engine::Text* mChartTitle = nullptr;
    engine::GameObject* mChartArea = nullptr;  // the plot area; dots and ticks go below it
    engine::Button* mDrillButton = nullptr;
    engine::Text* mDrillHint = nullptr;

    static constexpr const char* kChartTag = "chartdot";

private:
    void DrawChart();
    void OpenTable();

    bool mAll = false;  // false: this run of the game
    std::size_t mJudging = 0;  // settled hands not yet in the history at the last refresh
    std::vector<coach::HandRecord> mShown;
};
