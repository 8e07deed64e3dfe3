// Practice on another Jacks or Better pay table: the board, the win and the
// coach's exact values follow it, and agree with the analyzer's --pay; timed
// games always play 9/6.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../analysis/AnalyzeRun.h"
#include "TableFixture.h"
#include "analysis/CardCode.h"
#include "coach/CoachState.h"
#include "platform/LocalStorage.h"
#include "platform/Scene.h"
#include "player/GameState.h"
#include "table/BetBoard.h"
#include "table/GamePlayController.h"

using namespace tabletest;
using coach::CoachState;

namespace {

constexpr const char* kPay85 = "800,50,25,8,5,4,3,2,1";

class PayTableTest : public TableFixture {
protected:
    void StartOn(const std::string& pay, const std::string& mode = "Practice") {
        engine::LocalStorage::Current().SetString("PayTable", pay);
        CoachState::WaitForTables(pay);
        StartTable(mode, 1000, 1.25);
    }
    // Plays the chosen hand with the hold, through the tip when it shows.
    coach::HandRecord Play(const std::vector<CardRef>& cards, std::initializer_list<int> hold) {
        DealChosen(cards);
        Hold(hold);
        EXPECT_TRUE(Click("DealButton"));
        if (IsShown("TrainerTipFrame")) {
            EXPECT_TRUE(Click("DealButton"));
        }
        FinishReveal();
        Frames(1);
        const auto last = CoachState::History().Last(1);
        EXPECT_EQ(last.size(), 1u);
        return last.empty() ? coach::HandRecord{} : last.front();
    }
    // The analyzer's values of a deal's holds, by position mask.
    static std::map<int, double> AnalyzerValues(const coach::DealtCodes& dealt, const char* pay) {
        std::vector<std::string> args = {"ev", "--json", "--pay", pay};
        for (auto code : dealt) args.push_back(analysis::CardCode::ToText(code));
        const AnalyzeResult r = Analyze(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<int, double> out;
        const nlohmann::json doc = nlohmann::json::parse(r.out);
        for (const auto& hold : doc.at("holds")) {
            int mask = 0;
            for (int p : hold.at("positions")) mask |= 1 << p;
            out[mask] = hold.at("ev").get<double>();
        }
        EXPECT_EQ(out.size(), 32u) << r.out.substr(0, 300);
        return out;
    }
    // The first column of the pay board, top line first.
    std::vector<std::string> BoardColumn() const {
        auto& board = *app->ActiveScene()->FindObjectOfType<BetBoard>(false);
        std::vector<std::pair<float, std::string>> cells;
        const float x = board.mNumbersTemplate->GetRect().x;
        for (auto* o : app->ActiveScene()->FindGameObjectsWithTag(BetBoard::kNumberTag))
            if (o->ActiveInHierarchy() && o->GetRect().x == x)
                cells.emplace_back(o->GetRect().y, o->GetComponent<engine::Text>()->GetText());
        std::sort(cells.begin(), cells.end());
        std::vector<std::string> out;
        for (const auto& c : cells) out.push_back(c.second);
        return out;
    }
};

TEST_F(PayTableTest, APracticeHandOn85PaysAndIsValuedAsTheAnalyzerSays) {
    StartOn("8/5");
    EXPECT_EQ(GameState::PayTable, "8/5");
    EXPECT_EQ(TextOf("Title"), "JACKS OR BETTER 8/5");
    EXPECT_EQ(BoardColumn(),
              (std::vector<std::string>{"1000", "62.5", "31.25", "10", "6.25", "5", "3.75", "2.5", "1.25"}));
    struct Case {
        std::vector<CardRef> cards;
        std::initializer_list<int> hold;
        int mask;
    };
    const Case cases[] = {
        {Cards({"2H", "9H", "5H", "JH", "KH"}), {0, 1, 2, 3, 4}, 31},  // a pat flush pays 5
        {Cards({"9S", "9D", "4C", "4H", "9H"}), {0, 1, 2, 3, 4}, 31},  // a pat full house pays 8
        {Cards({"KH", "QH", "5C", "7D", "2S"}), {0}, 1},               // the lone king: a mistake
        {Cards({"KH", "QH", "5C", "7D", "2S"}), {0, 1}, 3},            // suited KQ: the best hold
    };
    for (const Case& c : cases) {
        const double before = Credit();
        const coach::HandRecord r = Play(c.cards, c.hold);
        const std::map<int, double> values = AnalyzerValues(r.dealt, kPay85);
        double best = 0;
        for (const auto& [mask, ev] : values) best = std::max(best, ev);
        EXPECT_EQ(r.pay, "8/5");
        EXPECT_NEAR(r.judgement.HoldEv(), values.at(c.mask), 5e-7) << coach::CardsText(r.dealt);
        EXPECT_NEAR(r.judgement.BestEv(), best, 5e-7) << coach::CardsText(r.dealt);
        if (c.mask == 31) {
            // Holding all five, the win is the hand's pay: its value times the bet.
            EXPECT_DOUBLE_EQ(r.win, values.at(31) * 1.25) << coach::CardsText(r.dealt);
            EXPECT_DOUBLE_EQ(Credit() - before, r.win);  // a chosen deal takes no bet
        }
    }
    // The tip keeps the list's rows and says the list is built for 9/6.
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_TRUE(IsShown("TipPayNote"));
    EXPECT_EQ(TextOf("TipPayNote"), "List built for 9/6");
    EXPECT_EQ(TextOf("FirstOptionName"), "Suited KQ or KJ");
}

TEST_F(PayTableTest, TimedGamesAlwaysPlayTheGamesOwnTable) {
    StartOn("6/5", "3 Minutes");
    EXPECT_EQ(GameState::PayTable, "9/6");
    EXPECT_EQ(TextOf("Title"), "JACKS OR BETTER");
    EXPECT_EQ(BoardColumn()[3], "11.25");  // the full house at 9
    StartOn("6/5");
    EXPECT_EQ(GameState::PayTable, "6/5");
    EXPECT_EQ(BoardColumn()[3], "7.5");
}

}  // namespace
