// The strategy chart, on its screen and over the table, checked against the
// analyzer: the list's rows and returns, the game's returns for the pay table,
// and the dealt hand's advised row with the exact values of its holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../analysis/AnalyzeRun.h"
#include "TableFixture.h"
#include "cardlogic/Hand.h"
#include "cardlogic/HandRank.h"
#include "coach/CoachState.h"
#include "platform/LocalStorage.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "player/TextFormat.h"
#include "table/StrategyChart.h"

using namespace tabletest;

namespace {

// Two tests compare the chart's on-screen text with JSON from the analyzer, which runs inside the
// test process. One opens the chart as its own scene, where no hand is dealt; the other opens it
// as a panel from the trainer tip during a hand. In both, a rank's index in AllHandRanks is the
// number that ends the names of its row's texts, so analyzer entries are turned into that index
// before a row is read. Each test waits for the CoachState results before it opens the chart.
class ChartTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        engine::SceneManager::Register(Consts::Scenes::StrategyChart, BuildStrategyChartLayout);
    }
    // A non-zero status is recorded with the analyzer's error text but does not stop the helper.
    // Output that is not JSON then makes parse throw, which ends the test.
    static nlohmann::json Json(const std::vector<std::string>& args) {
        const AnalyzeResult r = Analyze(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    StrategyChart& Chart() const { return *app->ActiveScene()->FindObjectOfType<StrategyChart>(true); }
};

TEST_F(ChartTest, TheScreenListsTheRanksAndTheTablesReturnsAsTheAnalyzerSays) {
    // The pay table is stored before the scene starts, and the wait names the same table, so the
    // header is checked against a finished report.
    engine::LocalStorage::Current().SetString("PayTable", "8/5");
    coach::CoachState::WaitForReport("8/5");
    ASSERT_TRUE(app->StartScene(Consts::Scenes::StrategyChart));
    Frames(2);
    // The 8 and 5 of "8/5" are the fourth and fifth pays in this list, full house and flush. The
    // returns come back as fractions, so 0.5 would read as 50.0000 in the header.
    const auto game = Json({"game", "--json", "--pay", "800,50,25,8,5,4,3,2,1"});
    EXPECT_EQ(TextOf("ChartTitle"), "STRATEGY CHART  JACKS OR BETTER 8/5");
    EXPECT_EQ(TextOf("ChartHeader"),
              "On 8/5 optimal play returns " + TextFormat::Fixed(game.at("optimal_return").get<double>() * 100, 4) +
                  " %, this list " + TextFormat::Fixed(game.at("advice_return").get<double>() * 100, 4) +
                  " %. The list and its returns are built for 9/6.");
    // Every rank in the list's order, with the analyzer's text and return.
    for (int i = 0; i < StrategyChart::kRows; ++i) {
        const HandRank rank = AllHandRanks[static_cast<std::size_t>(i)];
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: row 0 must begin with "1. " and its rank's name, and more text may follow.
        EXPECT_EQ(TextOf("ChartRank" + std::to_string(i))
                      .rfind(std::to_string(i + 1) + ". " + Hand::GetRankNameText(rank), 0),
                  0u)
            << i;
        EXPECT_EQ(TextOf("ChartReturn" + std::to_string(i)), TextFormat::Fixed(Hand::GetRankReturn(rank), 3)) << i;
        EXPECT_EQ(TextOf("ChartExact" + std::to_string(i)), "") << i;  // no hand from the menu
    }
    const auto advice = Json({"advise", "--json", "2h", "Qs", "Js", "6s", "3d"});
    for (const auto& entry : advice) {
        // The analyzer's rank number is the enum value, not the row, so the row is found by
        // search. A rank absent from the list would give an index one past its end.
        const int order = static_cast<int>(
            std::find(AllHandRanks.begin(), AllHandRanks.end(), static_cast<HandRank>(entry.at("rank").get<int>())) -
            AllHandRanks.begin());
        EXPECT_NE(TextOf("ChartRank" + std::to_string(order)).find(entry.at("text").get<std::string>()),
                  std::string::npos);
        EXPECT_EQ(TextOf("ChartReturn" + std::to_string(order)),
                  TextFormat::Fixed(entry.at("return").get<double>(), 3));
    }
    ASSERT_TRUE(Click("BackButton"));
}

TEST_F(ChartTest, FromTheTipTheAdvisedRowIsMarkedWithTheExactValues) {
    coach::CoachState::WaitForTables();
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"2H", "QS", "JS", "6S", "3D"}));
    ASSERT_TRUE(Click("DealButton"));  // holding nothing is weak
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    ASSERT_TRUE(Click("TipChartButton"));
    ASSERT_TRUE(IsShown("StrategyChartPanel"));
    const auto advice = Json({"advise", "--json", "2h", "Qs", "Js", "6s", "3d"});
    const auto ev = Json({"ev", "--json", "2h", "Qs", "Js", "6s", "3d"});
    // Holds are matched by their whole position list. With no match the expected text becomes "EV
    // -1.0000", so a missing hold shows up as a text mismatch.
    auto evOf = [&](const nlohmann::json& positions) {
        for (const auto& hold : ev.at("holds"))
            if (hold.at("positions") == positions) return hold.at("ev").get<double>();
        return -1.0;
    };
    // Rows are kept in the order of the advice, so the first is the advised one.
    std::vector<int> applying;
    for (const auto& entry : advice) {
        const int order = static_cast<int>(
            std::find(AllHandRanks.begin(), AllHandRanks.end(), static_cast<HandRank>(entry.at("rank").get<int>())) -
            AllHandRanks.begin());
        applying.push_back(order);
        EXPECT_EQ(TextOf("ChartExact" + std::to_string(order)),
                  "EV " + TextFormat::Fixed(evOf(entry.at("positions")), 4))
            << entry.at("name");
    }
    for (int i = 0; i < StrategyChart::kRows; ++i) {
        const bool marked = Chart().mRows[static_cast<std::size_t>(i)].back->color == StrategyChart::kMarkedColor;
        // Other rows that apply to the hand show an exact value too, but must stay unmarked.
        EXPECT_EQ(marked, i == applying.front()) << i;  // the advice's row: Suited JQ
        if (std::find(applying.begin(), applying.end(), i) == applying.end()) {
            EXPECT_EQ(TextOf("ChartExact" + std::to_string(i)), "") << i;
        }
    }
    ASSERT_TRUE(Click("StrategyChartClose"));
    EXPECT_FALSE(IsShown("StrategyChartPanel"));
    EXPECT_TRUE(IsShown("TrainerTipFrame"));  // the hand goes on
}

}  // namespace
