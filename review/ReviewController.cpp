/*
 * Fills the review screen from the recorded hands and sends the player to the table for a replay
 * or a drill. Refresh is the hub: Start, ToggleScope and Update run it, and it ends by drawing the
 * chart. The scope flag selects the range for the list and the totals, while the chart takes its
 * points without it. Replay looks its row up in the list the last Refresh stored, so buttons and
 * records stay in step. Replays and drills put their plan into CoachState before the game scene is
 * loaded.
 */
#include "review/ReviewController.h"

#include "table/HandLedger.h"

#include "analysis/CardCode.h"
#include "analysis/EvText.h"
#include "cardlogic/Hand.h"
#include "cardlogic/MadeHand.h"
#include "coach/CoachState.h"
#include "coach/ProgressChart.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "screens/Theme.h"
#include "table/CardPictures.h"

namespace {

using coach::CoachState;

std::string RankLine(HandRank rank) { return Hand::GetRankNameText(rank); }

// The list's rank of a hold, with the made hand it already is.
std::string HeldLine(const coach::HandRecord& r) {
    std::vector<int> numbers;
    // Bit p of the hold mask stands for dealt card p. A mask of 5 (binary 00101) collects the
    // ranks of cards 0 and 2, and a mask of 0 leaves the list empty.
    for (std::size_t p = 0; p < 5; ++p)
        if ((r.hold >> p & 1U) != 0) numbers.push_back(analysis::CardCode::Rank(r.dealt[p]) + 2);
    return HeldRankText(r.judgement.heldRank, MadeHandOf(numbers));
}

}  // namespace

std::string ReviewController::SceneName() const { return Consts::Scenes::Review; }

void ReviewController::Start() {
    SceneController::Start();
    // A hand an earlier run left waiting is written now if the tables are built; the
    // screen never waits for them (a page's main thread may not): see Update.
    HandLedger::Pump();
    // Comes after the pump, so hands written just now are already in the first list.
    Refresh();
}

void ReviewController::Update() {
    // The count is the one the last Refresh took. At zero there is nothing to wait for, and the
    // frame costs no more than this test.
    if (mJudging == 0) return;
    HandLedger::Pump();
    // A refresh queries the history and rebuilds the chart, so it runs only when the count has
    // moved. With 3 waiting before and 2 after the pump it runs once, stores the 2, and the next
    // frames are quiet again.
    if (HandLedger::Waiting() != mJudging) Refresh();
}

void ReviewController::ToggleScope() {
    mAll = !mAll;
    Refresh();
}

void ReviewController::Refresh() {
    coach::HistoryDb& history = CoachState::History();
    // Taken once for the whole refresh: the summary line prints this number and Update compares
    // against it.
    mJudging = HandLedger::Waiting();
    // A start id of 0 stands for the whole history; otherwise the query begins at this run's own
    // id. The summaries below use the same choice, so list and totals cover the same hands.
    mShown = history.WorstHands(kRows, mAll ? 0 : CoachState::RunStartId());
    if (mScopeText) mScopeText->SetText(mAll ? "ALL HANDS" : "THIS SESSION");
    const auto& pictures = CardPictures::All();
    for (int i = 0; i < kRows; ++i) {
        Row& row = mRows[static_cast<std::size_t>(i)];
        // The list can be shorter than the rows. With 2 mistakes, rows 0 and 1 are filled and row
        // 2 is switched off before any record is read for it.
        const bool shown = i < static_cast<int>(mShown.size());
        row.root->SetActive(shown);
        if (!shown) continue;
        const coach::HandRecord& r = mShown[static_cast<std::size_t>(i)];
        const coach::Judgement& j = r.judgement;
        for (std::size_t p = 0; p < 5; ++p) {
            row.cards[p]->sprite = pictures[r.dealt[p]];
            const bool held = (r.hold >> p & 1U) != 0;
            const bool best = (j.bestHold >> p & 1U) != 0;
            // Both masks are read by card position. A hold of 3 (00011) against a best hold of 6
            // (00110) puts HELD under card 0, HELD BEST under card 1, BEST under card 2 and
            // nothing under the other two.
            row.marks[p]->SetText(held && best ? "HELD BEST" : held ? "HELD" : best ? "BEST" : "");
        }
        row.text->SetText("Held " + coach::HoldWords(r.dealt, r.hold) + ", EV " + analysis::EvText(j.holdValue, 4) +
                          " (" + HeldLine(r) + ")\nBest " + coach::HoldWords(r.dealt, j.bestHold) + ", EV " +
                          analysis::EvText(j.bestValue, 4) + " (" + RankLine(j.bestRank) + ")\nCost " +
                          coach::FixedText(r.Cost(), 2) + " coins at bet " + coach::NumberText(r.bet));
    }
    if (mEmptyText) {
        mEmptyText->gameObject().SetActive(mShown.empty());
        mEmptyText->SetText(mAll ? "No mistakes recorded yet." : "No mistakes this session.");
    }
    const coach::HistorySummary sum = history.Summary(mAll ? 0 : CoachState::RunStartId());
    // Accuracy is a fraction, so 0.973 prints as 97.3 %. The two tails appear only when they count
    // something: 120 hands with 115 judged add "5 after a hint".
    if (mSummaryText)
        mSummaryText->SetText(std::to_string(sum.hands) + (mAll ? " hands recorded, " : " hands this session, ") +
                              coach::FixedText(sum.Accuracy() * 100, 1) + " % held at the best exact value, " +
                              coach::FixedText(sum.givenUp, 2) + " coins given up" +
                              (sum.hands > sum.judged
                                   ? ", " + std::to_string(sum.hands - sum.judged) + " after a hint (not judged)"
                                   : std::string()) +
                              (mJudging > 0 ? ", " + std::to_string(mJudging) + " more waiting to be judged"
                                            : std::string()));
    if (mTablesText) {
        std::string lines;
        int tables = 0;
        bool other = false;
        for (const std::string& pay : history.PayTables()) {
            const coach::HistorySummary t = history.Summary(mAll ? 0 : CoachState::RunStartId(), pay);
            // A pay table without hands in this scope must not count, or the test for more than
            // one table below would pass too early.
            if (t.hands == 0) continue;
            ++tables;
            other = other || pay != coach::kDefaultPay;
            lines += "\n" + pay + ": " + std::to_string(t.hands) + " hands, " +
                     coach::FixedText(t.Accuracy() * 100, 1) + " % at the best exact value, " +
                     coach::FixedText(t.givenUp, 2) + " coins given up";
        }
        // A lone default table would only repeat the summary line, so the block shows for two or
        // more tables, or for a single one that is not the default.
        const bool shown = tables > 1 || other;
        mTablesText->gameObject().SetActive(shown);
        mTablesText->SetText(shown ? "BY PAY TABLE" + lines : std::string());
    }
    const bool canDrill = !CoachState::DrillSituations().empty();
    if (mDrillButton) mDrillButton->SetInteractable(canDrill);
    if (mDrillHint)
        mDrillHint->SetText(canDrill ? "Deals like your mistakes, one in four an ordinary deal"
                                     : "Play some hands first: a drill deals the situations you got wrong");
    DrawChart();
}

void ReviewController::DrawChart() {
    if (!mChartArea) return;
    // Removes the dots and tick labels of the previous drawing, found by their tag. Without this,
    // each refresh or turn of the screen would add another set on top.
    for (engine::GameObject* child : mChartArea->Children())
        if (child->CompareTag(kChartTag)) engine::Destroy(*child);
    const auto points = CoachState::History().Progress(100);
    const engine::Rect& area = mChartArea->GetRect();
    // The positions are worked out for the area's present size, which is why a change of
    // orientation needs a new drawing and not just a move.
    const coach::ProgressChartLayout chart = coach::LayOutProgress(points, area.w, area.h, 3);
    engine::Layout plot(*mChartArea);
    const bool tall = plot.Portrait();
    const float tickH = tall ? 26 : 20, tickW = tall ? 76 : 66;
    auto dot = [&](const coach::ChartPoint& p, float size, engine::Color color) {
        // A chart point is the centre of its dot while the rectangle starts at a corner: size 7 at
        // (50, 20) starts at (46.5, 16.5).
        auto& image = plot.AddImage("Dot", {p.x - size / 2, p.y - size / 2, size, size}, color);
        image.gameObject().SetTag(kChartTag);
    };
    auto label = [&](const std::string& name, const engine::Rect& rect, const std::string& text,
                     engine::TextAlign align) {
        auto& t = plot.AddText(name, rect, text, Theme::Label(tall ? 23 : 16, Theme::Muted, align));
        t.gameObject().SetTag(kChartTag);
    };
    const engine::Color accuracy = Theme::Accuracy;
    const engine::Color lost = Theme::Lost;
    for (const auto& p : chart.accuracy) dot(p, 3, accuracy);
    for (const auto& p : chart.accuracyMarks) dot(p, 7, accuracy);
    for (const auto& p : chart.lost) dot(p, 3, lost);
    for (const auto& p : chart.lostMarks) dot(p, 7, lost);
    // Each label is centred on its tick by starting half its width to the left: 40 of 80, or 50 of
    // 100 when upright.
    for (const auto& t : chart.handTicks)
        label("HandTick", {t.at - (tall ? 50.0f : 40.0f), area.h + 4, tall ? 100.0f : 80.0f, tickH}, t.label,
              engine::TextAlign::Center);
    for (const auto& t : chart.accuracyTicks)
        label("AccuracyTick", {-tickW - 6, t.at - tickH / 2, tickW, tickH}, t.label, engine::TextAlign::Right);
    // The wide width is 60 and not tickW to stay inside the chart box of the layout: 72 + 400 + 6
    // + 60 = 538 of 540, where 66 would reach 544.
    for (const auto& t : chart.lostTicks)
        label("LostTick", {area.w + 6, t.at - tickH / 2, tall ? tickW : 60, tickH}, t.label, engine::TextAlign::Left);
    if (mChartTitle)
        mChartTitle->SetText(points.empty() ? "PROGRESS: no hands recorded yet" : "PROGRESS PER 100 HANDS");
}

// The mode and the deal button's state are set before the load, so the game scene finds them when
// it starts. Callers make their plan before calling this.
void ReviewController::OpenTable() {
    GameState::GameMode = Consts::GameMode::Practice;
    GameState::DealButtonState = DealButtonState::Deal;
    engine::SceneManager::LoadScene(Consts::Scenes::GamePlay);
}

void ReviewController::Replay(int row) {
    // Rejects an index with no record behind it, such as row 2 while only two mistakes are listed.
    if (row < 0 || row >= static_cast<int>(mShown.size())) return;
    CoachState::PlanReplay(mShown[static_cast<std::size_t>(row)].dealt);
    OpenTable();
}

void ReviewController::DrillMistakes() {
    CoachState::Plan(CoachState::DealKind::Drill);
    OpenTable();
}

void ReviewController::ToughHands() {
    CoachState::Plan(CoachState::DealKind::Tough);
    OpenTable();
}
