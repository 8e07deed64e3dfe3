#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/CardCode.h"
#include "analysis/HandTables.h"
#include "analysis/HoldOptions.h"
#include "analysis/PayTable.h"

namespace analysis {

// Exact totals of the 32 holds of a dealt hand for one pay table: for each
// subset of 0 to 5 cards the pay total of the five-card hands that contain
// it, and inclusion-exclusion over the discards, 32 lookups per dealt hand.
class HoldEvaluator {
public:
    // By position mask (bit i = dealt position i held): the hold's pay total
    // over all its draws, times HoldOptions::Scale(held), so that it equals
    // EV * HoldOptions::kCommonDraws exactly.
    using Totals = std::array<std::int64_t, HoldOptions::kCount>;

    // The subset indexes of one dealt hand, shared by the lookups below.
    struct Deal {
        DealtCodes sorted{};                                         // the codes, ascending
        std::array<std::uint32_t, HoldOptions::kCount> index{};      // by sorted mask
        std::array<std::uint8_t, HoldOptions::kCount> sortedMask{};  // position mask -> sorted mask
    };

    // The tables must outlive the evaluator.
    HoldEvaluator(const HandTables& tables, const PayTable& pay);

    // Prepare expects five different codes (CardCode::IsValidDeal); the
    // Evaluate of codes checks them and throws std::invalid_argument.
    static void Prepare(const DealtCodes& cards, Deal& deal);
    // The same for codes already ascending, with no sort.
    static void PrepareAscending(const DealtCodes& ascending, Deal& deal);
    void Evaluate(const DealtCodes& cards, Totals& totals) const;
    void Evaluate(const Deal& deal, Totals& totals) const;
    // For a deal from PrepareAscending: the same totals, a little faster.
    void EvaluateAscending(const Deal& deal, Totals& totals) const;

    // Final hands of one hold over its draws, as plain counts (they sum to
    // HoldOptions::Draws(held)).
    void FinalHands(const Deal& deal, std::uint8_t positionMask,
                    std::array<std::int64_t, kFinalHandCount>& counts) const;

    static double Ev(std::int64_t total) {
        return static_cast<double>(total) / static_cast<double>(HoldOptions::kCommonDraws);
    }

    const PayTable& Pay() const { return mPay; }
    const HandTables& Tables() const { return mTables; }

private:
    template <bool kAscending>
    void Sum(const Deal& deal, Totals& totals) const;

    const HandTables& mTables;
    PayTable mPay;
    std::array<std::int64_t, kFinalHandCount> mPay5{};
    std::vector<std::uint32_t> mPay4;
    std::vector<std::int64_t> mPay3;
    std::vector<std::int64_t> mPay2;
    std::vector<std::int64_t> mPay1;
    std::int64_t mPay0 = 0;
};

}  // namespace analysis
