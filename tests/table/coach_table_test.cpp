// The coach at the table: exact values in the tip, the Coach switch's rule,
// the session panel, the keys, the record of each hand and the timed result's line.
#include <gtest/gtest.h>

#include <functional>

#include "TableFixture.h"
#include "analysis/CardCode.h"
#include "coach/CoachState.h"
#include "cardlogic/MadeHand.h"
#include "cardlogic/MyExtentions.h"
#include "player/UserSettings.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "player/GameState.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/HandCard.h"
#include "table/HandLedger.h"

using namespace tabletest;
using coach::CoachState;

namespace {

class CoachTable : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        CoachState::WaitForTables();
    }
    void Key(engine::KeyCode key) {
        engine::Input::TapKey(key);
        Frames(1);
    }
    bool Held(int slot) const { return Table().mHandCardsButtons[slot]->GetComponent<HandCard>()->IsCardHeld(); }
    // A whole hand with the keys: Space deals, the digits hold, Space draws (twice when the tip stops it).
    void PlayWithKeys(std::initializer_list<int> slots) {
        Key(engine::KeyCode::Space);
        FinishReveal();
        for (int s : slots) Key(static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha1) + s));
        Key(engine::KeyCode::Space);
        if (IsShown("TrainerTipFrame")) Key(engine::KeyCode::Space);
        FinishReveal();
        Frames(1);
    }
};

TEST_F(CoachTable, TheTipShowsExactValuesBesideTheListsRows) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});  // the lone king, where suited KQ is best
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    // The list's texts stay as they are.
    EXPECT_EQ(TextOf("HeldHandTitle"), "HAND HELD:(EV +0.465)");
    EXPECT_EQ(TextOf("FirstOptionTitle"), "1ST Option:(EV +0.582)");
    // vantorel-analyze ev Kh Qh 5c 7d 2s: 0.606290 and 0.453290; at bet 1.25 the king gives up 0.19.
    EXPECT_EQ(TextOf("HeldHandExact"), "EV 0.4533\n-0.19 coins");
    EXPECT_EQ(TextOf("FirstOptionExact"), "EV 0.6063");
    EXPECT_EQ(TextOf("SecondOptionExact"), "EV 0.4593");
    EXPECT_FALSE(IsShown("TipExactNote"));
    EXPECT_TRUE(IsShown("TipHint"));
}

TEST_F(CoachTable, AHoldTheListCallsWeakButIsBestSaysSo) {
    // The list keeps T-J-Q-K (0.872340); holding the three hearts is worth 1.496762.
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"10H", "JH", "QH", "4D", "KC"}));
    Hold({0, 1, 2});
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));  // the specified rule still shows it
    EXPECT_EQ(TextOf("HeldHandExact"), "EV 1.4968\na best hold");
    EXPECT_TRUE(IsShown("TipExactNote"));
    EXPECT_EQ(TextOf("TipExactNote"),
              "By exact value your hold is a best hold (EV 1.4968); the strategy list ranks it lower.");
    EXPECT_FALSE(IsShown("TipHint"));
}

TEST_F(CoachTable, WithTheCoachOnExactValuesDecideTheTip) {
    StartTable("Practice", 100, 1.25);
    GameState::Settings->SetCoachExact(true);
    EXPECT_EQ(engine::LocalStorage::Current().GetString("Coach"), "exact");
    DealChosen(Cards({"10H", "JH", "QH", "4D", "KC"}));
    Hold({0, 1, 2});  // best by value: no tip, although the list calls it weak
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_FALSE(IsShown("TrainerTipFrame"));
    FinishReveal();
    Frames(1);

    DealChosen(Cards({"10H", "JH", "QH", "4D", "KC"}));
    Hold({0, 1, 2, 4});  // the list's own hold, worth 0.62 less
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(TextOf("TipExactNote"), "Best by exact value: Th Jh Qh (EV 1.4968), 0.78 coins more than your hold.");
    EXPECT_EQ(GameState::GameErrorCount, 1);
}

TEST_F(CoachTable, KeysHoldDealDrawAndOpenTheHelp) {
    StartTable("Practice", 100, 1.25);
    Key(engine::KeyCode::Space);
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Draw);
    FinishReveal();
    Key(engine::KeyCode::Alpha2);
    Key(engine::KeyCode::Alpha5);
    EXPECT_TRUE(Held(1));
    EXPECT_TRUE(Held(4));
    Key(engine::KeyCode::Alpha5);
    EXPECT_FALSE(Held(4));
    Key(engine::KeyCode::H);
    EXPECT_TRUE(IsShown("KeyHelp"));
    Key(engine::KeyCode::F1);
    EXPECT_FALSE(IsShown("KeyHelp"));
    Key(engine::KeyCode::Space);
    if (IsShown("TrainerTipFrame")) Key(engine::KeyCode::Space);
    FinishReveal();
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
    EXPECT_EQ(CoachState::History().Last(1).at(0).hold, 0b00010);
}

// The record is written at the draw with the win, so a kill during the reveal
// loses neither; the end of the reveal does not write it again.
TEST_F(CoachTable, TheHandIsRecordedAtTheDrawAndOnce) {
    StartTable("3 Minutes", 100, 5);  // no tip in timed games
    const std::size_t before = CoachState::History().Last(1000).size();
    DealChosen(Cards({"AS", "AH", "AD", "AC", "2H"}));
    Hold({0, 1, 2, 3});
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(Table().DrawEngine->IsDrawing());
    ASSERT_EQ(CoachState::History().Last(1000).size(), before + 1);
    const auto during = CoachState::History().Last(1).at(0);
    EXPECT_EQ(during.hold, 0b01111);
    EXPECT_EQ(during.finalRank, HandRank::FourOfAKind);
    FinishReveal();
    Frames(2);
    EXPECT_EQ(CoachState::History().Last(1000).size(), before + 1);
}

// Hands settled while the tables are still being built wait for them; leaving the
// table does not wait (a page's main thread may not), and they reach the history
// in the frames after, on the next screen.
TEST_F(CoachTable, LeavingTheTableWhileHandsWaitForTheTablesDoesNotWaitForThem) {
    StartTable("3 Minutes", 100, 5);
    const std::size_t before = CoachState::History().Last(1000).size();
    CoachState::DelayTablesForTests(true);
    for (int hand = 0; hand < 2; ++hand) {
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
    }
    ASSERT_EQ(HandLedger::Waiting(), 2u);
    ASSERT_TRUE(app->StartScene("Store"));
    Frames(3);
    EXPECT_EQ(HandLedger::Waiting(), 2u);  // not judged on the way out
    EXPECT_EQ(CoachState::History().Last(1000).size(), before);

    CoachState::DelayTablesForTests(false);
    Frames(2);
    EXPECT_EQ(HandLedger::Waiting(), 0u);
    ASSERT_EQ(CoachState::History().Last(1000).size(), before + 2);
    EXPECT_EQ(CoachState::History().Last(1).at(0).mode, "3 Minutes");
    Frames(3);
    EXPECT_EQ(CoachState::History().Last(1000).size(), before + 2);  // once
}

// In the draw wait a popup over the table takes its keys as its shade takes
// touches: Space and the digits do nothing to the hand beneath it, and work
// again once it closes.
TEST_F(CoachTable, TheTablesKeysWaitWhileAPopupCoversIt) {
    struct Case {
        const char* popup;
        const char* close;
        std::function<void()> open;  // during the deal's reveal
    };
    const Case cases[] = {
        {"Store", "Hide", [this] { ASSERT_TRUE(Click("ShowStorePanel")); }},
        {"AlertExitsDuringHand", "NoButton", [this] { ASSERT_TRUE(Click("BackButton")); }},
        {"KeyHelp", "KeyHelpClose", [this] { Key(engine::KeyCode::H); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        StartTable("3 Minutes", 100, 5);  // no tip in timed games
        Key(engine::KeyCode::Space);
        c.open();
        FinishReveal();
        ASSERT_TRUE(IsShown(c.popup));
        ASSERT_EQ(GameState::DealButtonState, DealButtonState::Draw);
        for (int i = 0; i < 5; ++i) Key(static_cast<engine::KeyCode>(static_cast<int>(engine::KeyCode::Alpha1) + i));
        Key(engine::KeyCode::Space);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(Held(i)) << "slot " << i;
        EXPECT_EQ(GameState::DealButtonState, DealButtonState::Draw);
        EXPECT_TRUE(IsShown(c.popup));

        ASSERT_TRUE(Click(c.close));
        Key(engine::KeyCode::Alpha2);
        EXPECT_TRUE(Held(1));
        Key(engine::KeyCode::Space);
        EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
        FinishReveal();
        app->StartScene("MainMenu");
        Frames(1);
    }
}

TEST_F(CoachTable, EveryHandIsRecordedAndThePanelCountsIt) {
    StartTable("Practice", 100, 2.5);
    PlayWithKeys({});  // holding nothing
    PlayWithKeys({});
    const auto rows = CoachState::History().Last(10);
    ASSERT_EQ(rows.size(), 2u);
    int mistakes = 0;
    double cost = 0;
    for (const auto& r : rows) {
        EXPECT_EQ(r.mode, "Practice");
        EXPECT_EQ(r.deal, "shuffle");
        EXPECT_EQ(r.bet, 2.5);
        EXPECT_EQ(r.hold, 0);
        EXPECT_EQ(r.time.substr(0, 11), "2026-06-01T");
        EXPECT_EQ(r.tipShown, r.IsMistake());  // the list and the values agree on these deals
        mistakes += r.IsMistake();
        cost += r.Cost();
    }
    EXPECT_EQ(TextOf("CoachPanelText"), "Hands 2\nMistakes " + std::to_string(mistakes) + "\nAccuracy " +
                                            coach::FixedText((2.0 - mistakes) * 50, 1) + " %\nGiven up " +
                                            coach::FixedText(cost, 2) + " coins");
}

TEST_F(CoachTable, ThePanelFoldsAndTheChoiceIsKept) {
    StartTable("Practice", 100, 1.25);
    ASSERT_TRUE(IsShown("CoachPanel"));
    ASSERT_TRUE(Click("CoachPanelHide"));
    EXPECT_FALSE(IsShown("CoachPanel"));
    EXPECT_TRUE(IsShown("CoachPanelShow"));
    EXPECT_EQ(engine::LocalStorage::Current().GetString("CoachPanel"), "False");
    ASSERT_TRUE(app->StartScene("GamePlay"));
    Frames(2);
    EXPECT_FALSE(IsShown("CoachPanel"));
    ASSERT_TRUE(Click("CoachPanelShow"));
    EXPECT_TRUE(IsShown("CoachPanel"));
    EXPECT_EQ(engine::LocalStorage::Current().GetString("CoachPanel"), "True");
}

TEST_F(CoachTable, ATimedGamesResultAddsItsAccuracyAndValueGivenUp) {
    StartTable("3 Minutes", 100, 1.25);
    PlayWithKeys({});
    Frames(185, 1.0);
    PlayWithKeys({});
    ASSERT_TRUE(IsShown("GameResult"));
    const coach::SessionStats& s = CoachState::Session();
    EXPECT_EQ(s.hands, 2);
    EXPECT_EQ(TextOf("CoachLine"), "Accuracy " + coach::FixedText(s.Accuracy() * 100, 1) + " %, given up " +
                                       coach::FixedText(s.givenUp, 2) + " coins");
    // No tip in a timed game, as specified.
    for (const auto& r : CoachState::History().Last(2)) EXPECT_FALSE(r.tipShown);
}

TEST_F(CoachTable, AReplayDealsTheRecordedCardsOnce) {
    CoachState::PlanReplay(*analysis::CardCode::FromHand(Hand(Cards({"AH", "KH", "9C", "9D", "3S"}))));
    StartTable("Practice", 100, 1.25);
    PlayWithKeys({2, 3});
    PlayWithKeys({});
    const auto rows = CoachState::History().Last(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].deal, "replay");
    EXPECT_EQ(coach::CardsText(rows[0].dealt), "Ah,Kh,9c,9d,3s");
    EXPECT_FALSE(rows[0].IsMistake());
    EXPECT_EQ(rows[1].deal, "shuffle");
}

// The "Trainer tips" switch: off, practice shows no tip under either coach
// rule, yet the weak hold is still judged and counted for the coach.
TEST_F(CoachTable, TheTipsSwitchDecidesWhetherTheTipShows) {
    struct Case {
        bool tips;
        bool exact;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        StartTable("Practice", 100, 1.25);
        GameState::Settings->SetShowTip(c.tips);
        GameState::Settings->SetCoachExact(c.exact);
        const std::int64_t before = CoachState::History().LastId();
        DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
        Hold({0});  // the lone king: weak by the list and by exact value
        ASSERT_TRUE(Click("DealButton"));
        EXPECT_EQ(IsShown("TrainerTipFrame"), c.tips) << c.tips << c.exact;
        if (c.tips) {
            ASSERT_TRUE(Click("DealButton"));
        }
        FinishReveal();
        EXPECT_EQ(ButtonOf("DealButton").Label()->GetText(), "DEAL") << c.tips << c.exact;
        const auto rows = CoachState::History().Last(1);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_GT(rows[0].id, before);
        EXPECT_TRUE(rows[0].IsMistake());
        EXPECT_EQ(rows[0].tipShown, c.tips);
        EXPECT_EQ(CoachState::Session().mistakes, 1);
    }
}

// A hidden second option leaves its whole row empty, exact value included.
TEST_F(CoachTable, AHiddenSecondOptionShowsNoExactValue) {
    struct Case {
        std::vector<CardRef> cards;
        std::initializer_list<int> hold;
    };
    const Case cases[] = {
        {Cards({"KH", "QH", "5C", "7D", "2S"}), {1}},  // the hold is the second best (Q only)
        {Cards({"2C", "4D", "7H", "9S", "3H"}), {0}},  // only the discard-all entry
    };
    for (const Case& c : cases) {
        StartTable("Practice", 100, 1.25);
        DealChosen(c.cards);
        Hold(c.hold);
        ASSERT_TRUE(Click("DealButton"));
        ASSERT_TRUE(IsShown("TrainerTipFrame"));
        EXPECT_FALSE(IsShown("SecondOptionTitle"));
        EXPECT_EQ(TextOf("SecondOptionExact"), "");
        EXPECT_NE(TextOf("FirstOptionExact"), "");
    }
}

// While the tip is up the hold may change: the held row follows, the options stay.
TEST_F(CoachTable, TheHeldRowFollowsTheHoldWhileTheTipIsUp) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
    Hold({0});
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    auto clones = [this] {
        int n = 0;
        for (auto* o : app->ActiveScene()->FindGameObjectsWithTag("clonecard")) n += o->ActiveInHierarchy() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(clones(), 4);  // K held; KQ first; Q second
    Hold({1});               // now K and Q: the best hold
    Frames(1);
    EXPECT_EQ(TextOf("HeldHandName"), "Suited KQ or KJ");
    EXPECT_EQ(TextOf("HeldHandTitle"), "HAND HELD:(EV +0.582)");
    EXPECT_EQ(TextOf("HeldHandExact"), "EV 0.6063\na best hold");
    EXPECT_EQ(TextOf("FirstOptionName"), "Suited KQ or KJ");
    EXPECT_EQ(TextOf("SecondOptionName"), "Queen only");
    EXPECT_EQ(clones(), 5);
    ASSERT_TRUE(Click("DealButton"));  // draws the hold shown
    FinishReveal();
    EXPECT_EQ(CoachState::History().Last(1).at(0).hold, 0b00011);
}

TEST_F(CoachTable, AHeldMadeHandAddsTheMadeHandToTheListsName) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"KH", "KD", "5C", "5D", "9S"}));
    Hold({0, 1, 2, 3, 4});  // pat two pair, which the list calls Garbage
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(TextOf("HeldHandName"), "Garbage, holds Two Pairs");
    EXPECT_EQ(TextOf("HeldHandExact").substr(0, 10), "EV 2.0000\n");
}

// The hint marks the coach's best hold on the cards before the draw, by the
// button or by T; the hand is then recorded as hinted, neither a mistake nor accurate.
TEST_F(CoachTable, AHintMarksTheBestHoldAndTheHandIsNotJudged) {
    for (const bool byKey : {false, true}) {
        StartTable("Practice", 100, 1.25);
        EXPECT_TRUE(IsShown("HintButton"));
        EXPECT_FALSE(ButtonOf("HintButton").Interactable());  // no hand yet
        DealChosen(Cards({"KH", "QH", "5C", "7D", "2S"}));
        EXPECT_TRUE(ButtonOf("HintButton").Interactable());
        if (byKey)
            Key(engine::KeyCode::T);
        else
            ASSERT_TRUE(Click("HintButton"));
        std::string marks;
        for (int i = 0; i < 5; ++i) marks += IsShown("HandCardsButtons" + std::to_string(i) + "/HintMark") ? 'H' : '.';
        EXPECT_EQ(marks, "HH...") << byKey;  // suited KQ
        Hold({0});                           // the lone king all the same
        ASSERT_TRUE(Click("DealButton"));
        if (IsShown("TrainerTipFrame")) {
            ASSERT_TRUE(Click("DealButton"));
        }
        FinishReveal();
        EXPECT_FALSE(IsShown("HandCardsButtons0/HintMark"));
        const auto r = CoachState::History().Last(1).at(0);
        EXPECT_TRUE(r.hinted);
        EXPECT_FALSE(r.IsMistake());
        EXPECT_EQ(CoachState::Session().mistakes, 0);
        EXPECT_EQ(CoachState::Session().hinted, 1);
        EXPECT_NE(TextOf("CoachPanelText").find("Accuracy 100.0 %"), std::string::npos);
    }
    StartTable("3 Minutes", 100, 1.25);
    EXPECT_FALSE(IsShown("HintButton"));
}

}  // namespace

// The deal speed changes only the time waited: the same seed deals, draws and
// pays the same at every speed, in fewer frames the faster it is; a timed game
// (dealt from its own seed) reveals at normal speed whatever is chosen.
TEST_F(CoachTable, TheDealSpeedChangesOnlyTheTimeWaited) {
    struct Run {
        std::string hands;
        double credit = 0;
        int frames = 0;
    };
    auto play = [this](const std::string& mode, UserSettings::DealSpeed speed) {
        MyExtentions::ThreadSafeRandom::Seed(4242);
        StartTable(mode, 100, 1.25);
        GameState::Settings->SetDealSpeed(speed);
        Run run;
        const double start = Credit();
        for (int hand = 0; hand < 4; ++hand) {
            for (int press = 0; press < 2; ++press) {
                if (press == 1) Hold({0, 1});
                EXPECT_TRUE(Click("DealButton"));
                if (IsShown("TrainerTipFrame")) {
                    EXPECT_TRUE(Click("DealButton"));
                }
                for (int i = 0; i < 200 && Table().DrawEngine->IsDrawing(); ++i, ++run.frames) Frames(1);
            }
            run.hands += GameState::FinalHand.ToString() + ";";
        }
        run.credit = Credit() - start;
        return run;
    };
    using Speed = UserSettings::DealSpeed;
    const Run normal = play("Practice", Speed::Normal);
    const Run fast = play("Practice", Speed::Fast);
    const Run instant = play("Practice", Speed::Instant);
    const Run timed = play("3 Minutes", Speed::Instant);
    for (const Run* r : {&fast, &instant}) {
        EXPECT_EQ(r->hands, normal.hands);
        EXPECT_DOUBLE_EQ(r->credit, normal.credit);
    }
    EXPECT_GT(normal.frames, fast.frames);
    EXPECT_GT(fast.frames, instant.frames);
    EXPECT_EQ(instant.frames, 0);  // each reveal ends within the press's own frame
    EXPECT_EQ(timed.frames, normal.frames);
}

// After the draw the cards of the paid hand are framed, until the next deal.
TEST_F(CoachTable, TheWinningCardsAreHighlightedAfterTheDraw) {
    StartTable("Practice", 100, 1.25);
    DealChosen(Cards({"JS", "JD", "5C", "9H", "2S"}));
    Hold({0, 1});
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_FALSE(IsShown("HandCardsButtons0/WinMark"));  // not during the reveal
    FinishReveal();
    const std::uint8_t paid = PayingCards(GameState::FinalHand);
    ASSERT_EQ(paid & 0b11, 0b11);  // at least the jacks
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(IsShown("HandCardsButtons" + std::to_string(p) + "/WinMark"), (paid >> p & 1U) != 0) << p;
    ASSERT_TRUE(Click("DealButton"));
    for (int p = 0; p < 5; ++p) EXPECT_FALSE(IsShown("HandCardsButtons" + std::to_string(p) + "/WinMark")) << p;
}

namespace {
// A hand waiting in storage keeps its hint and pay table; a line as first
// written (ten fields) still reads, as a judged 9/6 hand.
TEST(HandLedgerLines, CarryTheHintAndThePayTable) {
    coach::HandRecord r;
    r.time = "2026-06-01T12:00:00";
    r.mode = "Practice";
    r.bet = 1.25;
    r.dealt = *analysis::CardCode::FromHand(Hand(Cards({"KH", "QH", "5C", "7D", "2S"})));
    r.final = r.dealt;
    r.hinted = true;
    r.pay = "8/5";
    const std::string line = HandLedger::Line(r);
    const auto back = HandLedger::FromLine(line);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->hinted);
    EXPECT_EQ(back->pay, "8/5");
    const auto old = HandLedger::FromLine(line.substr(0, line.rfind('\t', line.rfind('\t') - 1)));
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->hinted);
    EXPECT_EQ(old->pay, "9/6");
    EXPECT_FALSE(HandLedger::FromLine(line.substr(0, line.rfind('\t'))));  // eleven fields
}
}  // namespace
