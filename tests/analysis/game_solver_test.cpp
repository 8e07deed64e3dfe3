/*
 * Solves the whole game under several pay tables and compares the exact integer totals with fixed
 * figures. The tests share Solve, which joins the shared hand tables, a pay table and the
 * trainer's advice into one GameReport. From that report they check the best play, the advice
 * measured against it, and the extremes where only one hand pays or none does. The last test
 * checks that the thread count leaves the report unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Deals.h"
#include "analysis/GameSolver.h"

using analysis::FinalHand;
using analysis::GameReport;
using analysis::GameSolver;
using analysis::HoldEvaluator;
using analysis::PayTable;
using analysis::StrategyAdvisor;

namespace {

GameReport Solve(const PayTable& pay, unsigned threads = 2) {
    static const StrategyAdvisor advisor;
    // The advice is built from the advisor, so the advisor must be declared first. Both are static
    // and are built once, at the first call, while the evaluator depends on the pay table and is
    // made anew each time.
    static const analysis::ClassAdvice advice(advisor);
    HoldEvaluator evaluator(SharedTables(), pay);
    return GameSolver::Solve(evaluator, advice, threads);
}

}  // namespace

TEST(GameSolver, NineSixMeetsThePublishedFigures) {
    GameReport r = Solve(PayTable());
    EXPECT_EQ(r.classes, 134459);
    // The counts below, paid 800, 50, 25, 9, 6, 4, 3, 2 and 1, add up to 19842315923796; dividing
    // that and the total weight by 12 gives this fraction.
    EXPECT_EQ(r.OptimalReturnFraction(), "1653526326983/1661102543100");
    EXPECT_EQ(std::round(r.OptimalReturn() * 1e6) / 1e6, 0.995439);
    const std::array<std::int64_t, analysis::kFinalHandCount> finals = {
        493512264,    2178883296,    47093167764,   229475482596,  219554786160,
        223837565784, 1484003070324, 2576946164148, 4277372890968, 10872274993896};
    EXPECT_EQ(r.finalHands, finals);
    std::int64_t sum = 0;
    for (auto f : r.finalHands) sum += f;
    EXPECT_EQ(sum, GameReport::kTotalWeight);
    // This is 2,598,960 deals times 7,669,695, a number divisible by 47, 1081, 16215, 178365 and
    // 1533939, so draws of any size fit one whole-number scale.
    EXPECT_EQ(GameReport::kTotalWeight, 19933230517200);
    // 624 dealt fours of a kind tie (draw to the four or keep the kicker); the
    // rest are T-T-J-Q-K-like deals.
    EXPECT_EQ(r.tiedDeals, 876);
}

TEST(GameSolver, TheTrainersAdviceGivesUpALittle) {
    GameReport r = Solve(PayTable());
    EXPECT_LT(r.adviceTotal, r.optimalTotal);
    // Found by playing the advice on every deal in ascending card order.
    EXPECT_EQ(r.adviceTotal, 19822930306896);
    // Out of 2,598,960 deals this is about 0.9942, hence the bound of 0.99 below.
    EXPECT_EQ(r.adviceBestDeals, 2583936);
    EXPECT_NEAR(r.AdviceLossPer1000(), 1000 * (r.OptimalReturn() - r.AdviceReturn()), 1e-9);
    EXPECT_GT(r.AdviceAgreement(), 0.99);
}

TEST(GameSolver, OtherPayTables) {
    GameReport eightFive = Solve(PayTable({800, 50, 25, 8, 5, 4, 3, 2, 1}));
    EXPECT_EQ(std::round(eightFive.OptimalReturn() * 1e5) / 1e5, 0.97298);
    // Only the fourth pay differs from the table above, 9 instead of 8, and it adds about 0.0115
    // to the return.
    GameReport nineFive = Solve(PayTable({800, 50, 25, 9, 5, 4, 3, 2, 1}));
    EXPECT_EQ(std::round(nineFive.OptimalReturn() * 1e5) / 1e5, 0.98450);
}

TEST(GameSolver, ExtremeTablesStayExact) {
    // Only royals pay: discarding everything is often best, the case whose
    // partial sums grow the most.
    GameReport royals = Solve(PayTable({PayTable::kMaxPay, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::int64_t sum = 0;
    for (auto f : royals.finalHands) sum += f;
    EXPECT_EQ(sum, GameReport::kTotalWeight);
    EXPECT_EQ(royals.finalHands[static_cast<std::size_t>(FinalHand::RoyalStraightFlush)] * PayTable::kMaxPay,
              royals.optimalTotal);
    // Entry 0 is the royal count. Play that aims at nothing else must reach it more often than
    // ordinary best play does.
    EXPECT_GT(royals.finalHands[0], Solve(PayTable()).finalHands[0]);

    GameReport nothing = Solve(PayTable({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(nothing.optimalTotal, 0);
    EXPECT_EQ(nothing.tiedDeals, GameReport::kDeals) << "every hold ties";
    EXPECT_EQ(nothing.OptimalReturnFraction(), "0/1");
}

TEST(GameSolver, ThreadsChangeNothing) {
    // The totals are whole numbers, so the order in which threads add their shares cannot alter
    // them and exact equality is the right check.
    GameReport one = Solve(PayTable(), 1);
    GameReport many = Solve(PayTable(), 5);
    EXPECT_EQ(one.optimalTotal, many.optimalTotal);
    EXPECT_EQ(one.adviceTotal, many.adviceTotal);
    EXPECT_EQ(one.adviceBestDeals, many.adviceBestDeals);
    EXPECT_EQ(one.tiedDeals, many.tiedDeals);
    EXPECT_EQ(one.finalHands, many.finalHands);
    EXPECT_EQ(one.classes, many.classes);
}
