#pragma once
// The coach's exact judgement of a hold: the expected value of every hold of a
// dealt hand for one pay table, the best of them, and what a hold gives up.
// Engine-free; one Coach is read-only after construction and may be shared by
// threads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "analysis/CardCode.h"
#include "analysis/GameReport.h"
#include "analysis/HandTables.h"
#include "analysis/HoldEvaluator.h"
#include "analysis/PayTable.h"
#include "analysis/StrategyAdvisor.h"
#include "cardlogic/HandRank.h"

namespace coach {

using analysis::DealtCodes;
using Totals = analysis::HoldEvaluator::Totals;

// Values are exact totals: EV per coin bet times HoldOptions::kCommonDraws.
double EvOf(std::int64_t total);

struct Judgement {
    std::uint8_t hold = 0;      // position mask of the player's hold
    std::uint8_t bestHold = 0;  // a best hold: the first in the advisor's option order
    std::int64_t holdValue = 0;
    std::int64_t bestValue = 0;
    HandRank heldRank = HandRank::Garbage;  // strategy ranks of the two holds
    HandRank bestRank = HandRank::Garbage;

    bool IsBest() const { return holdValue == bestValue; }
    double HoldEv() const { return EvOf(holdValue); }
    double BestEv() const { return EvOf(bestValue); }
    // Per coin bet, and in coins at this bet.
    double Lost() const { return EvOf(bestValue - holdValue); }
    double Cost(double bet) const { return Lost() * bet; }
};

class Coach {
public:
    // On the process's shared tables (read from the cache folder, or built
    // there on first use; threads > 1 shares a build out).
    explicit Coach(unsigned threads = 1, const analysis::PayTable& pay = {});
    Coach(const Coach&) = delete;
    Coach& operator=(const Coach&) = delete;

    // All 32 holds by position mask. Throws std::invalid_argument unless the
    // five codes are different cards.
    Totals Values(const DealtCodes& dealt) const;
    // The first mask in option order with the highest value.
    static std::uint8_t BestMask(const Totals& totals);
    // Strategy rank of the cards a mask holds.
    HandRank Rank(const DealtCodes& dealt, std::uint8_t mask) const;
    Judgement Judge(const DealtCodes& dealt, std::uint8_t hold) const;
    Judgement Judge(const DealtCodes& dealt, const Totals& totals, std::uint8_t hold) const;

    const analysis::HoldEvaluator& Evaluator() const { return mEvaluator; }
    const analysis::StrategyAdvisor& Advisor() const { return mAdvisor; }
    const analysis::PayTable& Pay() const { return mEvaluator.Pay(); }

private:
    const analysis::HandTables& mTables;
    analysis::HoldEvaluator mEvaluator;
    analysis::StrategyAdvisor mAdvisor;
};

// Builds a Coach on a thread of its own so that no frame waits for it, then the
// whole game's report for its pay table (the optimal return and the list's).
class CoachBuilder {
public:
    explicit CoachBuilder(const analysis::PayTable& pay = {});
    ~CoachBuilder();
    CoachBuilder(const CoachBuilder&) = delete;
    CoachBuilder& operator=(const CoachBuilder&) = delete;

    // The coach once built, else nullptr; never blocks.
    const Coach* Ready() const;
    // Blocks until built.
    const Coach& Wait();
    // The game's report once solved, else nullptr; never blocks.
    const analysis::GameReport* Report() const;
    // Blocks until the report is solved.
    const analysis::GameReport& WaitForReport();

private:
    std::unique_ptr<Coach> mCoach;
    std::atomic<bool> mReady{false};
    analysis::GameReport mReport;
    std::atomic<bool> mReportReady{false};
    std::thread mThread;
};

}  // namespace coach
