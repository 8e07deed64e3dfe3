#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "analysis/FinalHand.h"
#include "analysis/HoldOptions.h"

namespace analysis {

// The whole game under optimal play and under the trainer's advice, summed
// exactly over all 2,598,960 deals. Every total is weighted so that each deal
// counts HoldOptions::kCommonDraws (its draws scaled to a common count).
struct GameReport {
    static constexpr std::int64_t kDeals = 2598960;
    static constexpr std::int64_t kWeight = HoldOptions::kCommonDraws;
    static constexpr std::int64_t kTotalWeight = kDeals * kWeight;

    std::int64_t classes = 0;
    std::int64_t optimalTotal = 0;     // sum of best hold totals; return = optimalTotal / kTotalWeight
    std::int64_t adviceTotal = 0;      // the same for the advised hold
    std::int64_t adviceBestDeals = 0;  // deals whose advised hold is a best hold
    std::int64_t tiedDeals = 0;        // deals with two or more best holds
    // Final hands under optimal play (the first best hold in option order),
    // summing to kTotalWeight.
    std::array<std::int64_t, kFinalHandCount> finalHands{};

    double OptimalReturn() const;
    double AdviceReturn() const;
    double AdviceAgreement() const;    // share of deals
    double AdviceLossPer1000() const;  // units bet given up per 1,000 hands
    // The optimal return as a reduced fraction, "1653526326983/1661102543100".
    std::string OptimalReturnFraction() const;
};

}  // namespace analysis
