/*
 * Derives the reported rates from the integer totals, going to double only for the final
 * arithmetic.
 */
#include "analysis/GameReport.h"

#include <numeric>

namespace analysis {

double GameReport::OptimalReturn() const {
    return static_cast<double>(optimalTotal) / static_cast<double>(kTotalWeight);
}

double GameReport::AdviceReturn() const { return static_cast<double>(adviceTotal) / static_cast<double>(kTotalWeight); }

double GameReport::AdviceAgreement() const {
    return static_cast<double>(adviceBestDeals) / static_cast<double>(kDeals);
}

double GameReport::AdviceLossPer1000() const {
    // The difference is taken in integers, because subtracting two nearly equal doubles could lose
    // digits.
    return 1000.0 * static_cast<double>(optimalTotal - adviceTotal) / static_cast<double>(kTotalWeight);
}

std::string GameReport::OptimalReturnFraction() const {
    // A total of 0 gives g = kTotalWeight and the text "0/1".
    std::int64_t g = std::gcd(optimalTotal, kTotalWeight);
    if (g == 0) g = 1;
    return std::to_string(optimalTotal / g) + "/" + std::to_string(kTotalWeight / g);
}

}  // namespace analysis
