/*
 * Checks when a press of the deal button is stopped by advice on a better hold, what that advice
 * shows and how mistakes are counted. Most tests start a table, deal chosen cards, hold some by
 * position from 0 and press, in that order, then read the outcome from the shared GameState, the
 * texts on screen, the log and the card copies tagged clonecard. A press that draws leaves the
 * button at Deal, while one stopped by the tip leaves it at Draw.
 */
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "platform/Image.h"
#include "player/GameState.h"
#include "table/GamePlayController.h"
#include "table/TrainerTip.h"

using namespace tabletest;

namespace {

class Tip : public TableFixture {
protected:
    int Clones() const {
        int n = 0;
        for (auto* o : app->ActiveScene()->FindGameObjectsWithTag("clonecard")) n += o->ActiveInHierarchy() ? 1 : 0;
        return n;
    }
    // Clones built from one row template, by the template's height.
    int ClonesInRow(const std::string& templateName) const {
        // Exact comparison of floats works only as long as a copy keeps its template's height
        // unchanged. Inactive copies are not filtered out here, unlike in Clones.
        const float y = Find(templateName)->GetRect().y;
        int n = 0;
        for (auto* o : app->ActiveScene()->FindGameObjectsWithTag("clonecard")) n += o->GetRect().y == y ? 1 : 0;
        return n;
    }
};

TEST_F(Tip, RightHoldDrawsWithoutATip) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"JS", "JH", "3C", "7D", "9S"}));
    Hold({0, 1});
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_TRUE(log->Contains("PLIM: About to check if tip need to be shown"));
    EXPECT_TRUE(log->Contains("Calculating if to show tip. result: False"));
    EXPECT_TRUE(log->Contains("PLIM: Checked if to show tip. result: No. about to draw."));
    EXPECT_FALSE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(GameState::GameErrorCount, 0);
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
}

// The king alone returns 0.465 against 0.582 for suited king and queen. The second option, 0.468,
// beats it too and differs from the hold, so both options are listed.
TEST_F(Tip, WeakHoldShowsTheTipCountsAnErrorAndTheNextClickDraws) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});  // King only, where suited KQ is best
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_TRUE(log->Contains("PLIM: Checked if to show tip. result: Yes. Showing tip."));
    EXPECT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(GameState::GameErrorCount, 1);
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Draw);
    EXPECT_EQ(TextOf("HeldHandTitle"), "HAND HELD:(EV +0.465)");
    EXPECT_EQ(TextOf("HeldHandName"), Hand::GetRankNameText(HandRank::KOnly));
    EXPECT_EQ(TextOf("FirstOptionTitle"), "1ST Option:(EV +0.582)");
    EXPECT_EQ(TextOf("FirstOptionName"), Hand::GetRankNameText(HandRank::SuitedKQorKJ));
    EXPECT_TRUE(IsShown("SecondOptionTitle"));
    EXPECT_EQ(TextOf("SecondOptionTitle"), "2ND Option:(EV +" + std::string("0.468") + ")");
    // One king held, king and queen in the first option, one card in the second: a row for each.
    EXPECT_EQ(ClonesInRow("Card1"), 1);
    EXPECT_EQ(ClonesInRow("Card2"), 2);
    EXPECT_EQ(ClonesInRow("Card3"), 1);
    EXPECT_TRUE(log->Contains("About to build display for tip popup"));
    EXPECT_TRUE(log->Contains("Held Hand: 13-H"));
    EXPECT_TRUE(log->Contains("1st Option: 13-H,12-H"));

    ASSERT_TRUE(Click("DealButton"));
    EXPECT_TRUE(log->Contains("PLIM: Tip is already shown. Drawing."));
    EXPECT_FALSE(IsShown("TrainerTipFrame"));
    // The copies are counted a frame after the press that closes the tip, to give them time to go.
    Frames(1);
    EXPECT_EQ(Clones(), 0);
    EXPECT_EQ(GameState::GameErrorCount, 1);
    EXPECT_EQ(GameState::GameHandPlayed, 1);
}

// The hold and the best option both carry the name Garbage, yet the tip must appear, because one
// card is kept where the best keeps none. The rank alone therefore cannot decide whether a hold is
// right.
TEST_F(Tip, DiscardAllBestWithOneCardHeldShowsNoOptionCards) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"2C", "4D", "7H", "9S", "3H"}));
    Hold({0});
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(TextOf("HeldHandName"), Hand::GetRankNameText(HandRank::Garbage));
    EXPECT_EQ(TextOf("FirstOptionName"), Hand::GetRankNameText(HandRank::Garbage));
    EXPECT_EQ(ClonesInRow("Card1"), 1);
    EXPECT_EQ(ClonesInRow("Card2"), 0);
    EXPECT_FALSE(IsShown("SecondOptionTitle"));
    EXPECT_FALSE(IsShown("SecondOptionName"));
}

TEST_F(Tip, DiscardAllBestWithNothingHeldIsRight) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"2C", "4D", "7H", "9S", "3H"}));
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_FALSE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(GameState::GameErrorCount, 0);
}

// The second option here is the very hold the player made, so listing it would tell them nothing
// new.
TEST_F(Tip, HoldingTheSecondBestHidesTheSecondOption) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({1});  // Queen only: the second-best rank
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_FALSE(IsShown("SecondOptionTitle"));
    EXPECT_EQ(ClonesInRow("Card2"), 2);
}

TEST_F(Tip, TimedGamesNeverAskTheTip) {
    StartTable("10 Minutes", 100, 1.25);
    // The same hand and hold raise the tip in practice, so only the game type makes the
    // difference.
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_FALSE(IsShown("TrainerTipFrame"));
    EXPECT_FALSE(log->Contains("Calculating if to show tip. result: True"));
    EXPECT_EQ(GameState::GameErrorCount, 1);  // the weak hold counts, silently
}

TEST_F(Tip, TheTipAskedTwiceInAHandCountsTwice) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});
    ASSERT_TRUE(Click("DealButton"));
    // Hiding the frame leaves the hand undrawn, so the next press checks the hold again and counts
    // a second mistake. Had the tip still been up, that press would have drawn.
    Table().mTrainerTipFrame->Hide();  // closed by other means
    Frames(1);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(GameState::GameErrorCount, 2);
    EXPECT_EQ(ClonesInRow("Card1"), 1);  // the first showing's rows are gone
}

// The returns are shown as written, rounded half away from zero: 1.5365 and
// 0.4825 sit a hair off in binary and must not round down.
TEST(TipValues, ReturnsShowThreeDecimalsRoundedAsWritten) {
    const struct {
        HandRank rank;
        const char* text;
    } cases[] = {
        {HandRank::HighPair, "(EV +1.537)"},
        {HandRank::SuitedTQ, "(EV +0.483)"},
        {HandRank::ThreeOfAKind, "(EV +4.303)"},
        {HandRank::FourToRoyalStraightFlush, "(EV +18.562)"},
        {HandRank::SuitedQJ, "(EV +0.600)"},
        {HandRank::Garbage, "(EV +0.360)"},
        {HandRank::RoyalStraightFlush, "(EV +800.000)"},
        {static_cast<HandRank>(15), "(EV +0.000)"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrainerTip::EvText(c.rank), c.text) << static_cast<int>(c.rank);
}

}  // namespace

// Turning the device mid-hand: the hand, its hold, the tip and the credit stay;
// the tip's cards and the pay board's rows go where the new layout puts their
// templates; the next press still draws.
TEST_F(Tip, TurningTheTableMidHandKeepsTheHandAndPlacesTheTipAndBoardAnew) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    const double credit = Credit();
    // Three turns cover both directions whatever the table started in: portrait to landscape and
    // back.
    for (const engine::Orientation o : {engine::Orientation::Portrait, engine::Orientation::Landscape,
                                        engine::Orientation::Portrait}) {
        app->SetOrientation(o);
        app->RunFrame(1.0 / 60);
        const bool tall = o == engine::Orientation::Portrait;
        SCOPED_TRACE(tall ? "portrait" : "landscape");
        // The width proves that the new layout is in place; without it the checks below could pass
        // on the old one.
        EXPECT_EQ(Find("HandCardsButtons0")->GetRect().w, tall ? 123 : 140);
        EXPECT_TRUE(IsShown("TrainerTipFrame"));
        EXPECT_TRUE(IsShown("HandCardsButtons0/Held"));
        EXPECT_EQ(TextOf("HeldHandName"), Hand::GetRankNameText(HandRank::KOnly));
        EXPECT_EQ(GameState::DealButtonState, DealButtonState::Draw);
        EXPECT_EQ(Credit(), credit);
        // The option row of suited KQ: two copies, side by side from its template.
        const engine::Rect row = Find("Card2")->GetRect();
        // Five cards have four gaps, hence the 4. If the first and last templates lie 400 apart,
        // the step is 100 and the copies belong at x and x + 100.
        const float step = (Find("Card1LastPositionTemplate")->GetRect().x - Find("Card1")->GetRect().x) / 4;
        std::vector<float> xs;
        for (auto* c : app->ActiveScene()->FindGameObjectsWithTag("clonecard"))
            if (c->GetRect().y == row.y) {
                EXPECT_EQ(c->GetRect().w, row.w);
                xs.push_back(c->GetRect().x);
            }
        // Comparing whole lists catches a missing, extra or misplaced copy, and also copies found
        // out of order.
        EXPECT_EQ(xs, (std::vector<float>{row.x, row.x + step}));
        // The pay board: nine names and 45 amounts, in the template's column and size.
        const engine::Rect names = Find("TextTemplate")->GetRect(), amounts = Find("NumberTemplate")->GetRect();
        int nameRows = 0, amountCells = 0;
        for (engine::GameObject* c : Find("BetBoard")->Children()) {
            // Children that are destroyed or switched off can still be listed, and must not count
            // as rows.
            if (c->IsDestroyed() || !c->ActiveSelf()) continue;
            // A row counts only when it stands in the template's column, so a single one left
            // elsewhere makes the total 8 and not 9.
            if (c->Name() == "TextTemplate(Clone)") nameRows += c->GetRect().x == names.x ? 1 : 0;
            if (c->Name() == "NumberTemplate(Clone)") amountCells += c->GetRect().w == amounts.w ? 1 : 0;
        }
        EXPECT_EQ(nameRows, 9);
        EXPECT_EQ(amountCells, 45);
    }
    // The tip is still up after the three turns, so this press draws at once and the button goes
    // back to Deal.
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
}
