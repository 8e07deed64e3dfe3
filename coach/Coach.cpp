/*
 * Judges a hold by evaluating all the holds of a dealt hand as exact integer totals, picking the
 * best and ranking both it and the player's choice. CoachBuilder makes a Coach on its own thread
 * and then solves the whole game with it. Two flags publish these results one after the other, so
 * the coach can be used while the report is still being worked out.
 */
#include "coach/Coach.h"

#include <algorithm>

#include "analysis/ClassAdvice.h"
#include "analysis/GameSolver.h"
#include "analysis/HoldOptions.h"

namespace coach {

using analysis::HoldOptions;

double EvOf(std::int64_t total) { return analysis::HoldEvaluator::Ev(total); }

Coach::Coach(unsigned threads, const analysis::PayTable& pay)
    : mTables(analysis::HandTables::Shared(threads)), mEvaluator(mTables, pay) {}

Totals Coach::Values(const DealtCodes& dealt) const {
    Totals totals{};
    mEvaluator.Evaluate(dealt, totals);
    return totals;
}

// The comparison is strict, so among equal totals the earliest in option order stays.
std::uint8_t Coach::BestMask(const Totals& totals) {
    std::uint8_t best = HoldOptions::At(0);
    for (int i = 1; i < HoldOptions::kCount; ++i) {
        const std::uint8_t mask = HoldOptions::At(i);
        if (totals[mask] > totals[best]) best = mask;
    }
    return best;
}

HandRank Coach::Rank(const DealtCodes& dealt, std::uint8_t mask) const {
    analysis::CardCodeValue held[5];
    int count = 0;
    for (int p = 0; p < 5; ++p) {
        if ((mask >> p & 1U) == 0) continue;
        // Insertion in order: at most five cards.
        int at = count++;
        // Shifts larger codes up one place, so the advisor receives the held cards in ascending
        // order whatever their positions.
        for (; at > 0 && held[at - 1] > dealt[static_cast<std::size_t>(p)]; --at) held[at] = held[at - 1];
        held[at] = dealt[static_cast<std::size_t>(p)];
    }
    return mAdvisor.Rank(held, count);
}

Judgement Coach::Judge(const DealtCodes& dealt, std::uint8_t hold) const { return Judge(dealt, Values(dealt), hold); }

// The totals must be those of the same dealt hand; passing them in lets several holds be judged
// after one evaluation.
Judgement Coach::Judge(const DealtCodes& dealt, const Totals& totals, std::uint8_t hold) const {
    Judgement j;
    // Keeps the five position bits, so the index into totals stays within 0..31.
    j.hold = static_cast<std::uint8_t>(hold & 31U);
    j.bestHold = BestMask(totals);
    j.holdValue = totals[j.hold];
    j.bestValue = totals[j.bestHold];
    j.heldRank = Rank(dealt, j.hold);
    j.bestRank = Rank(dealt, j.bestHold);
    return j;
}

// pay is captured by value because the thread may still run after the caller's argument is gone.
// mThread is the last member declared, so the flags and results it writes exist before it starts.
CoachBuilder::CoachBuilder(const analysis::PayTable& pay)
    : mThread([this, pay] {
          mCoach = std::make_unique<Coach>(1, pay);
          // The release store pairs with the acquire load in Ready: whoever sees true also sees
          // the finished mCoach.
          mReady.store(true, std::memory_order_release);
          mReady.notify_all();
          mReport =
              analysis::GameSolver::Solve(mCoach->Evaluator(), analysis::ClassAdvice::Shared(mCoach->Advisor()), 1);
          mReportReady.store(true, std::memory_order_release);
      }) {}

CoachBuilder::~CoachBuilder() {
    // The thread writes to members, so destruction waits for the whole solve, even if nobody wants
    // the report.
    if (mThread.joinable()) mThread.join();
}

const Coach* CoachBuilder::Ready() const { return mReady.load(std::memory_order_acquire) ? mCoach.get() : nullptr; }

const Coach& CoachBuilder::Wait() {
    // The coach comes before the report, so the thread need not end for it.
    mReady.wait(false, std::memory_order_acquire);
    return *mCoach;
}

const analysis::GameReport* CoachBuilder::Report() const {
    return mReportReady.load(std::memory_order_acquire) ? &mReport : nullptr;
}

const analysis::GameReport& CoachBuilder::WaitForReport() {
    // Joining also makes the thread's writes to mReport visible; a later call finds nothing to
    // join and returns directly.
    if (mThread.joinable()) mThread.join();
    return mReport;
}

}  // namespace coach
