#pragma once
// The strategy chart: the list's 36 ranks in order, each with its description
// and return, the whole game's optimal return and the list's for the pay table,
// and, at the table in the draw wait, the row the dealt hand's advice comes from
// marked with the exact value of its hold beside every row the hand can make.
// The same content serves the "StrategyChart" screen (from the menu) and a panel
// over the table (from the tip).

#include <array>
#include <string>

#include "cardlogic/HandRank.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "screens/SceneController.h"

class StrategyChart : public engine::Component {
public:
    static constexpr int kRows = 36;
    // The row the dealt hand's advice comes from.
    static constexpr engine::Color kMarkedColor = engine::Color::RGB(150, 110, 20);
    struct Row {
        engine::Image* back = nullptr;
        engine::Text* description = nullptr;
        engine::Text* ret = nullptr;
        engine::Text* exact = nullptr;
    };
    std::array<Row, kRows> mRows{};
    engine::Text* mTitle = nullptr;
    engine::Text* mHeader = nullptr;
    // At the table: the hand in the draw wait is shown on the chart.
    bool mAtTable = false;

    // "12. 3 to Royal Flush"; the three 3-to-a-straight-flush ranks name their
    // type. Compact (upright) shortens the longest: "4 to outside Straight, 0-2 high".
    static std::string Description(int order, HandRank rank, bool compact = false);
    bool mCompact = false;
    // The pay table shown: the table's at the table, else the one practice plays.
    std::string PayTable() const;
    void Refresh();
    // The panel form.
    void Show();
    void Hide();

    void Start() override;
    // The returns arrive once the pay table's report is solved.
    void Update() override;

private:
    bool mHeaderDone = false;
    void ShowHeader();
};

// The chart's content in a box of the layout's size: wide, two columns of 18
// rows; upright, one column of 36.
void BuildStrategyChart(engine::Layout& box, StrategyChart& chart);

// The "StrategyChart" screen.
class StrategyChartScreen : public SceneController {
public:
    std::string SceneName() const override;
};
void BuildStrategyChartLayout(engine::GameObject& canvas);
