// The "Review" screen on the real layout: the costliest mistakes first, the
// scope, the chart, replay and the drills, over a history made in the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TableFixture.h"
#include "coach/CoachState.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "review/ReviewController.h"
#include "review/ReviewLayout.h"
#include "table/HandLedger.h"

using namespace tabletest;
using coach::CoachState;

namespace {

// Puts hands into the coach's history, opens the Review scene and checks what its labels, buttons
// and chart show. Record builds a hand, judges it with the coach's tables and hands it to
// CoachState; Open then starts the scene and runs two frames before the test reads it. The history
// lives in CoachState's static interface, not in the fixture, and SetUp waits for the tables so
// that judging can start at once. Tests that need another pay table, a hint or an unjudged hand
// fill a HandRecord themselves.
class Review : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        engine::SceneManager::Register(Consts::Scenes::Review, BuildReviewLayout);
        CoachState::WaitForTables();
    }
    // A recorded hand of these cards with this hold at this bet.
    static void Record(const char* cards, std::uint8_t hold, double bet) {
        coach::HandRecord r;
        r.time = "2026-06-01T12:00:00";
        r.mode = "Practice";
        r.bet = bet;
        // Each card takes two characters and a space, so card i starts at 3 * i: in "Js Qs Ks 2h
        // 7d" card 2 is at offset 6, "Ks". The result is dereferenced unchecked, so the text must
        // hold five valid cards.
        for (std::size_t i = 0; i < 5; ++i)
            r.dealt[i] = *analysis::CardCode::FromText(std::string_view(cards).substr(i * 3, 2));
        r.hold = hold;
        // No draw is played out: the final hand is the dealt one, and the judgement depends on the
        // deal and the hold alone.
        r.final = r.dealt;
        r.judgement = CoachState::WaitForTables().Judge(r.dealt, hold);
        CoachState::Record(r);
    }
    void Open() {
        ASSERT_TRUE(app->StartScene(Consts::Scenes::Review));
        Frames(2);
    }
    int Dots() const {
        int n = 0;
        // The tag finds the chart's objects of more than one kind, so only those named "Dot" are
        // counted.
        for (auto* o : app->ActiveScene()->FindGameObjectsWithTag(ReviewController::kChartTag))
            n += o->Name() == "Dot" ? 1 : 0;
        return n;
    }
};

TEST_F(Review, NothingRecordedYet) {
    Open();
    EXPECT_TRUE(IsShown("ReviewEmpty"));
    EXPECT_FALSE(IsShown("ReviewMistake0Row"));
    EXPECT_FALSE(ButtonOf("ReviewDrill").Interactable());
    EXPECT_EQ(TextOf("ReviewChartTitle"), "PROGRESS: no hands recorded yet");
    EXPECT_EQ(Dots(), 0);
}

TEST_F(Review, CostliestFirstWithCardsValuesAndRanks) {
    // Bit i of the hold stands for card i from the left: 0b00100 holds card 2, the Ks, and 0b00111
    // holds Js Qs Ks.
    Record("Js Qs Ks 2h 7d", 0b00100, 1.25);  // the lone king
    Record("Js Qs Ks 2h 7d", 0b00100, 25);
    Record("Js Qs Ks 2h 7d", 0b00111, 25);  // right
    Record("Kh Qh 5c 7d 2s", 0b00001, 5);
    Open();
    EXPECT_FALSE(IsShown("ReviewEmpty"));
    // The cost is the difference in value times the bet: (1.5328 - 0.4355) * 25 = 27.43. This hand
    // was recorded second, so the rows do not follow the order of recording.
    EXPECT_EQ(
        TextOf("ReviewMistake0"),
        "Held Ks, EV 0.4355 (King only)\nBest Js Qs Ks, EV 1.5328 (3 to Straight Flush)\nCost 27.43 coins at bet 25");
    // 1.0973 a coin at 1.25 (1.37 coins) before 0.1530 a coin at 5 (0.77 coins).
    EXPECT_NE(TextOf("ReviewMistake1").find("Cost 1.37 coins at bet 1.25"), std::string::npos);
    EXPECT_NE(TextOf("ReviewMistake2").find("Cost 0.77 coins at bet 5"), std::string::npos);
    // Card 2 is in both the held mask 0b00100 and the best mask 0b00111; card 0 is only in the
    // best one, and card 3 in neither.
    EXPECT_EQ(TextOf("ReviewMistake0Mark2"), "HELD BEST");
    EXPECT_EQ(TextOf("ReviewMistake0Mark0"), "BEST");
    EXPECT_EQ(TextOf("ReviewMistake0Mark3"), "");
    EXPECT_EQ(Object("ReviewMistake0Card0").GetComponent<engine::Image>()->sprite->name, "JS");
    EXPECT_TRUE(ButtonOf("ReviewDrill").Interactable());
    EXPECT_EQ(TextOf("ReviewChartTitle"), "PROGRESS PER 100 HANDS");
    EXPECT_GT(Dots(), 0);
}

TEST_F(Review, TheScopeChoosesThisRunOrAllTheHistory) {
    // The process id keeps test runs at the same time off each other's file. SQLite may leave
    // "-wal" and "-shm" files beside the database, so they are removed with it, before and after.
    const auto file = std::filesystem::temp_directory_path() / ("vantorel-review-" + std::to_string(::getpid()));
    for (const char* extra : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + extra);
    CoachState::UseHistory(file);
    Record("Js Qs Ks 2h 7d", 0b00100, 1.25);  // an earlier run's mistake
    CoachState::UseHistory(file);             // a new run opens the same file
    Open();
    EXPECT_EQ(ButtonOf("ReviewScope").Label()->GetText(), "THIS SESSION");
    EXPECT_FALSE(IsShown("ReviewMistake0Row"));
    EXPECT_EQ(TextOf("ReviewEmpty"), "No mistakes this session.");
    // With no hands to divide by, the share reads 100.0 %, not zero or an error.
    EXPECT_EQ(TextOf("ReviewSummary"),
              "0 hands this session, 100.0 % held at the best exact value, 0.00 coins given up");
    ASSERT_TRUE(Click("ReviewScope"));
    EXPECT_EQ(ButtonOf("ReviewScope").Label()->GetText(), "ALL HANDS");
    EXPECT_TRUE(IsShown("ReviewMistake0Row"));
    // The one hand was a mistake, so the share is 0.0 %, and its cost is 1.0973 * 1.25 = 1.37.
    EXPECT_EQ(TextOf("ReviewSummary"), "1 hands recorded, 0.0 % held at the best exact value, 1.37 coins given up");
    CoachState::ResetForTests();
    for (const char* extra : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + extra);
}

TEST_F(Review, AHeldMadeHandKeepsTheListsNameAndAddsTheMadeHand) {
    // Holding all five cards takes the sure two for one and gives up the draw to a full house,
    // which makes it a mistake.
    Record("Kh Kd 5c 5d 9s", 0b11111, 1.25);  // a pat two pair: the list says Garbage
    Open();
    // The first 57 characters end at the closing bracket, so the lines on the best hold and the
    // cost are left out of the comparison.
    EXPECT_EQ(TextOf("ReviewMistake0").substr(0, 57), "Held Kh Kd 5c 5d 9s, EV 2.0000 (Garbage, holds Two Pairs)");
}

TEST_F(Review, TheFiguresArePerPayTableOnceAnotherIsPlayed) {
    Record("Js Qs Ks 2h 7d", 0b00111, 1.25);  // right, on 9/6
    Open();
    // With hands of a single pay table the split by table stays hidden.
    EXPECT_FALSE(IsShown("ReviewTables"));
    coach::HandRecord r;
    r.time = "2026-06-01T12:01:00";
    r.mode = "Practice";
    r.bet = 1.25;
    r.pay = "8/5";
    for (std::size_t i = 0; i < 5; ++i)
        r.dealt[i] = *analysis::CardCode::FromText(std::string_view("Kh Qh 5c 7d 2s").substr(i * 3, 2));
    r.hold = 0b00001;
    r.final = r.dealt;
    // The hand is judged by the tables of the same pay name it carries, since the values of a hold
    // depend on what the hands pay.
    r.judgement = CoachState::WaitForTables("8/5").Judge(r.dealt, r.hold);
    CoachState::Record(r);
    Open();
    ASSERT_TRUE(IsShown("ReviewTables"));
    // The 8/5 line is expected first although that hand was recorded last. Its cost is taken from
    // the record, so no 8/5 value is written into the test.
    EXPECT_EQ(TextOf("ReviewTables"), "BY PAY TABLE\n8/5: 1 hands, 0.0 % at the best exact value, " +
                                          coach::FixedText(r.Cost(), 2) +
                                          " coins given up\n9/6: 1 hands, 100.0 % at the best exact value, 0.00 "
                                          "coins given up");
}

TEST_F(Review, HandsPlayedAfterAHintAreCountedApart) {
    Record("Js Qs Ks 2h 7d", 0b00111, 1.25);
    coach::HandRecord r;
    r.time = "2026-06-01T12:01:00";
    r.mode = "Practice";
    r.bet = 1.25;
    r.hinted = true;
    for (std::size_t i = 0; i < 5; ++i)
        r.dealt[i] = *analysis::CardCode::FromText(std::string_view("Kh Qh 5c 7d 2s").substr(i * 3, 2));
    r.hold = 0b00001;  // the lone king after the hint: no mistake
    r.final = r.dealt;
    r.judgement = CoachState::WaitForTables().Judge(r.dealt, r.hold);
    CoachState::Record(r);
    Open();
    ASSERT_TRUE(Click("ReviewScope"));
    EXPECT_FALSE(IsShown("ReviewMistake0Row"));
    // Both hands count as recorded, but the share covers only the unhinted one, 1 of 1. Were the
    // lone king judged too, the share would be 50.0 % and the cost 0.1530 * 1.25 = 0.19.
    EXPECT_EQ(TextOf("ReviewSummary"), "2 hands recorded, 100.0 % held at the best exact value, 0.00 coins given up, "
                                       "1 after a hint (not judged)");
}

// A page just opened builds the coach's tables while the Review shows: a hand
// settled earlier waits for them, is said to, and shows once judged, without a
// reopen (the screen never waits for the tables).
TEST_F(Review, AHandWaitingForTheTablesShowsOnceJudged) {
    // This comes before the delay is switched on, because Record itself waits for the tables.
    Record("Js Qs Ks 2h 7d", 0b00111, 1.25);  // right
    CoachState::DelayTablesForTests(true);
    coach::HandRecord r;
    r.time = "2026-06-01T12:01:00";
    r.mode = "Practice";
    r.bet = 1.25;
    r.pay = "9/6";
    for (std::size_t i = 0; i < 5; ++i)
        r.dealt[i] = *analysis::CardCode::FromText(std::string_view("Kh Qh 5c 7d 2s").substr(i * 3, 2));
    r.hold = 0b11111;  // all five: a mistake once judged
    r.final = r.dealt;
    // The record goes to the ledger without a judgement, unlike in the other tests, which judge
    // first and call CoachState::Record.
    HandLedger::Settle(r);
    ASSERT_EQ(HandLedger::Waiting(), 1u);
    Open();
    ASSERT_TRUE(Click("ReviewScope"));
    EXPECT_FALSE(IsShown("ReviewMistake0Row"));
    // The waiting hand is left out of the recorded count and of the share until it is judged.
    EXPECT_EQ(TextOf("ReviewSummary"), "1 hands recorded, 100.0 % held at the best exact value, 0.00 coins given up, "
                                       "1 more waiting to be judged");
    Frames(3);
    EXPECT_FALSE(IsShown("ReviewMistake0Row"));  // still waiting

    CoachState::DelayTablesForTests(false);
    Frames(2);
    EXPECT_EQ(HandLedger::Waiting(), 0u);
    ASSERT_TRUE(IsShown("ReviewMistake0Row"));
    // A hand that pays nothing, held whole, is worth 0; the 25 characters compared end at that
    // digit. No second Open precedes this, so the open screen itself has changed.
    EXPECT_EQ(TextOf("ReviewMistake0").substr(0, 25), "Held Kh Qh 5c 7d 2s, EV 0");
    EXPECT_EQ(TextOf("ReviewSummary").substr(0, 17), "2 hands recorded,");
    EXPECT_EQ(TextOf("ReviewSummary").find("waiting"), std::string::npos);
}

TEST_F(Review, ReplayAndDrillsOpenThePracticeTable) {
    Record("Kh Qh 5c 7d 2s", 0b00001, 1.25);
    Open();
    ASSERT_TRUE(Click("ReviewReplay0"));
    Frames(2);
    EXPECT_EQ(SceneName(), Consts::Scenes::GamePlay);
    EXPECT_EQ(GameState::GameMode, Consts::GameMode::Practice);
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    // The replay deals the recorded cards in their recorded order; a king is written as 13 and a
    // queen as 12.
    EXPECT_EQ(GameState::DealtHand.ToString(), "13-H,12-H,5-C,7-D,2-S");

    Open();
    ASSERT_TRUE(Click("ReviewTough"));
    Frames(2);
    EXPECT_EQ(CoachState::Planned(), CoachState::DealKind::Tough);
    EXPECT_EQ(TextOf("CoachPanelTitle"), "COACH: TOUGH HANDS");
}

}  // namespace
