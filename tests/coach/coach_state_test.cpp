/*
 * Tests the coach's process-wide state: which cards it puts on top of a deck under each plan, and
 * whether the session tally agrees with the stored history. The state is static and would carry
 * over between tests, so the fixture resets it before and after each one. A deal test plans
 * something, shuffles a deck through CoachState, reads the top five cards back and checks them
 * against the plan.
 */
#include <gtest/gtest.h>

#include "CoachFixture.h"
#include "cardlogic/MyExtentions.h"
#include "coach/CoachState.h"

namespace coach {
namespace {

using testing::Deal;

class CoachStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoachState::ResetForTests();
        CoachState::WaitForTables();
        MyExtentions::ThreadSafeRandom::Seed(5);
    }
    void TearDown() override { CoachState::ResetForTests(); }

    // The judgement follows from the hold, so in spite of the name the result is a mistake only
    // when the hold falls short of the best one.
    static HandRecord Mistake(const char* cards, std::uint8_t hold) {
        HandRecord r;
        r.time = "2026-12-24T08:00:00";
        r.mode = "Practice";
        r.bet = 1.25;
        r.dealt = Deal(cards);
        r.hold = hold;
        r.final = r.dealt;
        r.judgement = CoachState::WaitForTables().Judge(r.dealt, hold);
        return r;
    }
};

TEST_F(CoachStateTest, ADrillDealsTheRecordedSituationsAndAShareOfOrdinaryDeals) {
    HandRecord king = Mistake("Js Qs Ks 2h 7d", 0b00100);
    ASSERT_TRUE(CoachState::Record(king));
    const auto situations = CoachState::DrillSituations();
    ASSERT_EQ(situations, (std::set<Situation>{king.SituationOf()}));

    CoachState::Plan(CoachState::DealKind::Drill);
    const DealFilters filters(CoachState::WaitForTables());
    Deck deck(false);
    int drilled = 0;
    // At three drills in four, 200 deals give 150 on average with a standard deviation of about 6,
    // so a margin of 25 is wide.
    const int deals = 200;
    for (int i = 0; i < deals; ++i) {
        const std::string_view source = CoachState::ShuffleForDeal(deck);
        DealtCodes top{};
        ASSERT_TRUE(TopFive(deck, top));
        if (source == DealSource::Drill) {
            ++drilled;
            EXPECT_TRUE(filters.Poses(top, situations)) << CardsText(top);
        } else {
            EXPECT_EQ(source, DealSource::Shuffle);
        }
    }
    // One deal in four is an ordinary one.
    EXPECT_NEAR(drilled, deals * 3 / 4, 25);
    // A drill stays planned after its deals, whereas a replay is used up by one.
    EXPECT_EQ(CoachState::Planned(), CoachState::DealKind::Drill);
}

TEST_F(CoachStateTest, AReplayDealsItsCardsOnceThenOrdinaryDeals) {
    const DealtCodes cards = Deal("Ah Kh 9c 9d 3s");
    CoachState::PlanReplay(cards);
    Deck deck(false);
    EXPECT_EQ(CoachState::ShuffleForDeal(deck), DealSource::Replay);
    DealtCodes top{};
    TopFive(deck, top);
    EXPECT_EQ(top, cards);
    EXPECT_EQ(CoachState::ShuffleForDeal(deck), DealSource::Shuffle);
}

TEST_F(CoachStateTest, ToughDealsAreCloseDecisions) {
    CoachState::Plan(CoachState::DealKind::Tough);
    const DealFilters filters(CoachState::WaitForTables());
    Deck deck(false);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(CoachState::ShuffleForDeal(deck), DealSource::Tough);
        DealtCodes top{};
        TopFive(deck, top);
        EXPECT_TRUE(filters.IsTough(top));
    }
}

TEST_F(CoachStateTest, TheSessionCountsWhatTheHistoryStores) {
    CoachState::StartSession();
    HandRecord bad = Mistake("Js Qs Ks 2h 7d", 0b00100);
    HandRecord good = Mistake("Js Qs Ks 2h 7d", 0b00111);
    CoachState::Record(bad);
    CoachState::Record(good);
    EXPECT_EQ(CoachState::Session().hands, 2);
    EXPECT_EQ(CoachState::Session().mistakes, 1);
    EXPECT_DOUBLE_EQ(CoachState::Session().Accuracy(), 0.5);
    EXPECT_NEAR(CoachState::Session().givenUp, bad.Cost(), 1e-12);
    // Both hands are stored, but the correct one gives up nothing, so only one is listed since the
    // session began.
    EXPECT_EQ(CoachState::History().WorstHands(10, CoachState::SessionStartId()).size(), 1u);
}

}  // namespace
}  // namespace coach
