/*
 * Checks what the table shows around a settled hand: the pay board, the result banner, the share
 * offer, the rating prompt and the end of a timed game. Most cases go through SettleChosen, which
 * deals known cards and holds all five, so rank and win are known in advance. Credit, clock and
 * the count of offers carry over from hand to hand within a test, so the order of the hands
 * matters. Popups also take turns: a share offer holds back both the rating prompt and the game
 * result until a later hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TableFixture.h"
#include "platform/MainThread.h"
#include "player/GameState.h"
#include "table/BetBoard.h"
#include "table/GamePlayController.h"
#include "table/HandResultFrame.h"

using namespace tabletest;

namespace {

class Results : public TableFixture {
protected:
    // The board's amounts as shown, column by column (x), top line first (y).
    std::vector<std::vector<std::string>> Columns() const {
        std::vector<engine::GameObject*> numbers;
        for (auto* o : app->ActiveScene()->FindGameObjectsWithTag("clonebetnumber"))
            if (!o->IsDestroyed()) numbers.push_back(o);
        // Cells of one column share exactly the same x, so comparing floats for equality groups
        // them. After sorting, every nine entries form one column from the top down.
        std::sort(numbers.begin(), numbers.end(), [](auto* a, auto* b) {
            return a->GetRect().x != b->GetRect().x ? a->GetRect().x < b->GetRect().x : a->GetRect().y < b->GetRect().y;
        });
        std::vector<std::vector<std::string>> cols(5);
        // Five columns of nine lines make 45 cells; index 10 lands in column 1, second line. The
        // limit keeps i / 9 inside cols, and a board with too few cells leaves the last columns
        // short, which Board checks before indexing.
        for (std::size_t i = 0; i < numbers.size() && i < 45; ++i)
            cols[i / 9].push_back(numbers[i]->GetComponent<engine::Text>()->GetText());
        return cols;
    }
    // Counts how many column widths the highlight has moved from its starting place. A result of
    // -1 means it sits one width left of the first column, where it goes for a bet that is not on
    // the ladder.
    int HighlightColumn() const {
        const auto* board = Table().mBetBoard;
        return static_cast<int>((board->mHightlight->GetRect().x - board->mHighlighOriginalX) / board->mXOffSet);
    }
    // Plays a chosen hand with every card held, settled at once.
    void SettleChosen(const std::vector<CardRef>& cards) {
        DealChosen(cards);
        Hold({0, 1, 2, 3, 4});
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with an
        // unsettled hand.
        ASSERT_TRUE(Click("DealButton"));
        // Nothing is left to reveal with five cards held, so the hand settles within this frame.
        Frames(1);
    }
};

// A bet, the top line expected for it and the column to be highlighted, or -1 for none.
struct BoardCase {
    double bet;
    std::vector<std::string> firstRow;  // Royal line, five columns
    int highlight;
};

class Board : public Results, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(Board, WindowOfTheLadderAndHighlight) {
    const BoardCase c = GetParam();
    StartTable("Practice", 100000, c.bet);
    const auto cols = Columns();
    ASSERT_EQ(cols[4].size(), 9u);
    for (int a = 0; a < 5; ++a)
        EXPECT_EQ(cols[static_cast<std::size_t>(a)][0], c.firstRow[static_cast<std::size_t>(a)]);
    EXPECT_EQ(HighlightColumn(), c.highlight);
}

// The royal pays 800 times the bet, so a row divided by 800 gives the bets in view: for 100 these
// are 2.5, 5, 25, 50 and 100. Up to the fifth step the window stays at the start; past it the
// window slides so that the current bet is the last column. The bet of 3 falls back to the first
// window.
INSTANTIATE_TEST_SUITE_P(Table, Board,
                         ::testing::Values(BoardCase{1.25, {"1000", "2000", "4000", "20000", "40000"}, 0},
                                           BoardCase{100, {"2000", "4000", "20000", "40000", "80000"}, 4},
                                           BoardCase{1000, {"40000", "80000", "200000", "400000", "800000"}, 4},
                                           BoardCase{3, {"1000", "2000", "4000", "20000", "40000"}, -1}),
                         [](const ::testing::TestParamInfo<BoardCase>& info) {
                             return "bet_" + std::to_string(static_cast<int>(info.param.bet * 100));
                         });

TEST_F(Results, BoardNamesTopToBottomAndAmountsFollowTheBet) {
    StartTable("Practice", 100, 2.5);
    std::vector<std::pair<float, std::string>> names;
    // The board's children include more than hand names, so the lines are picked out by the name
    // their clones carry.
    for (auto* o : Find("BetBoard")->Children())
        if (o->Name() == "TextTemplate(Clone)")
            names.emplace_back(o->GetRect().y, o->GetComponent<engine::Text>()->GetText());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front().second, "Royal Straight Flush");
    EXPECT_EQ(names.back().second, "Jacks or Better");
    EXPECT_EQ(Columns()[1][6], "7.5");  // Three of a Kind at 2.5
    ASSERT_TRUE(Click("BetMoreButton"));
    Frames(1);
    EXPECT_EQ(Columns()[0].size(), 9u);
    // The bet went from 2.5 to 5, the third step of the ladder, so the highlight is on the third
    // column.
    EXPECT_EQ(HighlightColumn(), 2);
}

TEST_F(Results, BannerReadsHandOverOrTheWin) {
    // Holding all five of these hands is a mistake, which in Practice could bring up the tip and
    // stop the draw; timed games have no tip.
    StartTable("3 Minutes", 100, 2.5);
    SettleChosen(Cards({"2C", "4D", "7H", "9S", "3H"}));
    EXPECT_EQ(TextOf("HandResultText"), "Hand Over");
    // Two pairs pay twice the bet: 2 x 2.5 = 5.
    SettleChosen(Cards({"JS", "JH", "3C", "3D", "9S"}));
    EXPECT_EQ(TextOf("HandResultText"), Hand::GetRankNameText(HandRank::TwoPairs) + " WINS 5");
}

TEST_F(Results, FlushShowsTheOfferAndASuccessfulShareTriplesTheWin) {
    StartTable("Practice", 100, 1.25);
    SettleChosen(Cards({"2H", "5H", "9H", "JH", "KH"}));
    ASSERT_TRUE(IsShown("DoubleYourWinsByPost"));
    EXPECT_NE(TextOf("Message").find("15"), std::string::npos);  // twice the win of 7.5
    EXPECT_NE(TextOf("Message").find(Hand::GetRankNameText(HandRank::Flush)), std::string::npos);
    // Read after settling, so the flush's own 6 x 1.25 = 7.5 is already in it and the difference
    // below is the share's reward alone: 3 x 7.5 = 22.5.
    const double before = Credit();
    // The fake's answer must be set before the click that asks for it.
    facebook->Configure("share", "ok");
    ASSERT_TRUE(Click("YesButton"));
    Frames(1);
    EXPECT_TRUE(log->Contains("Facebook - share clicked!"));
    EXPECT_EQ(facebook->Script().CallCount("share"), 1);
    EXPECT_DOUBLE_EQ(Credit(), before + 22.5);
    EXPECT_TRUE(IsShown("ThankYouForSharing"));
    EXPECT_EQ(TextOf("MessageText"),
              "You have tripled your wins by sharing us in Facebook.\nYou have won an extra 22.5 coins!");
    EXPECT_EQ(TextOf("TitleText"), "Thank You!");
}

// Both outcomes use the same title and message texts, so a success after a failure has to write
// its title again or the error would remain.
TEST_F(Results, FailedShareCreditsNothingAndALaterSuccessGetsItsOwnTitle) {
    StartTable("Practice", 100, 1.25);
    SettleChosen(Cards({"2H", "5H", "9H", "JH", "KH"}));
    const double before = Credit();
    facebook->Configure("share", "cancel");
    ASSERT_TRUE(Click("YesButton"));
    Frames(1);
    EXPECT_DOUBLE_EQ(Credit(), before);
    EXPECT_EQ(TextOf("TitleText"), "Error while sharing");
    EXPECT_EQ(TextOf("MessageText"), "There was a problem sharing to facebook. please try again next time!");
    ASSERT_TRUE(Click("OKButton"));

    SettleChosen(Cards({"2S", "5S", "9S", "JS", "KS"}));
    facebook->Configure("share", "ok");
    ASSERT_TRUE(Click("YesButton"));
    Frames(1);
    EXPECT_EQ(TextOf("TitleText"), "Thank You!");
}

TEST_F(Results, StraightHasNoOfferAndTheDealClickHidesAnOffer) {
    StartTable("Practice", 100, 1.25);
    SettleChosen(Cards({"5C", "6D", "7H", "8S", "9C"}));
    EXPECT_FALSE(IsShown("DoubleYourWinsByPost"));
    SettleChosen(Cards({"2H", "5H", "9H", "JH", "KH"}));
    ASSERT_TRUE(IsShown("DoubleYourWinsByPost"));
    // Calls the handler directly, so hiding the offer is tested apart from whether the button can
    // be clicked.
    Table().OnDealClicked();
    Frames(1);
    EXPECT_FALSE(IsShown("DoubleYourWinsByPost"));
}

TEST_F(Results, FifthOfferArmsRateUsForTheNextPlainPracticeHand) {
    StartTable("Practice", 100000, 1.25);
    // Five flushes bring five offers. The fifth sets the flag, but its own offer is on screen, so
    // the prompt waits for a hand without one.
    for (int i = 0; i < 5; ++i) SettleChosen(Cards({"2H", "5H", "9H", "JH", "KH"}));
    EXPECT_TRUE(Table().mShowRateUsNextTime);
    EXPECT_FALSE(IsShown("RateUs"));
    SettleChosen(Cards({"5C", "6D", "7H", "8S", "9C"}));  // a straight: no offer, holding all is right
    EXPECT_TRUE(IsShown("RateUs"));
    // Showing the prompt uses up the flag, so the next hand does not ask again.
    EXPECT_FALSE(Table().mShowRateUsNextTime);
}

TEST_F(Results, ThreeMinuteGameEndsAtTheFirstHandSettledAfter180Seconds) {
    StartTable("3 Minutes", 100000, 1.25);
    Frames(179, 1.0);
    // Settled just short of 180 seconds, so the game goes on. The limit is tested when a hand
    // settles, not while the clock runs.
    SettleChosen(Cards({"2C", "4D", "7H", "9S", "3H"}));
    EXPECT_FALSE(IsShown("GameResult"));
    Frames(2, 1.0);
    SettleChosen(Cards({"2H", "5H", "9H", "JH", "KH"}));  // a flush: the offer comes first
    EXPECT_FALSE(IsShown("GameResult"));
    // The first hand after the limit without an offer, and so the one that ends the game.
    SettleChosen(Cards({"2C", "4D", "7H", "9S", "3H"}));
    ASSERT_TRUE(IsShown("GameResult"));
    EXPECT_EQ(TextOf("HandPlayed"), "3");
    EXPECT_EQ(TextOf("Score"), "1");  // holding all five of nothing is a mistake, twice
    // Started while logged out: the game was not ranked, and says so.
    EXPECT_TRUE(log->Contains("Vaultry: Skipping starting a timed game because user not logedin to vaultry"));
    EXPECT_EQ(TextOf("GameTypeText"), "3 Minutes (not ranked)");
    EXPECT_EQ(TextOf("RankLine"), "Not ranked: the game server could not be reached when this game started");
    Frames(1);
    EXPECT_EQ(TextOf("TopScore"), "0");
    EXPECT_FALSE(ButtonOf("DealButton").Interactable());  // locked every frame
    // 179 + 2 = 181 seconds; the short frames spent on the hands do not add up to another full
    // second.
    EXPECT_EQ(TextOf("TimeText"), "03:01");
}

TEST_F(Results, BannerTextForAWinUsesTheGeneralNumberForm) {
    StartTable("3 Minutes", 100, 1.25);
    // The banner text is built from these two values alone, so they are set by hand instead of
    // playing a flush. The win must read 7.5, without padding zeros.
    GameState::HandRankAfterDraw = HandRank::Flush;
    GameState::HandWon = 7.5;
    EXPECT_EQ(HandResultFrame::ResultText(), Hand::GetRankNameText(HandRank::Flush) + " WINS 7.5");
}

}  // namespace
