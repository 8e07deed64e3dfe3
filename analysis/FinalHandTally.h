#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/FinalHand.h"
#include "analysis/HandTables.h"
#include "analysis/HoldEvaluator.h"

namespace analysis {

// Sums the final hands of many holds. A hold's final hands are a signed sum of
// the category counts of the dealt subsets that contain it; rather than add
// ten counts for each small subset, the tally adds the subset's weight to a
// coefficient and multiplies by its counts once at the end. The partial sums
// can pass 2^63 on the way, so they wrap as unsigned; the results themselves
// are at most 2,598,960 * 7,669,695 and come out exact.
class alignas(64) FinalHandTally {
public:
    explicit FinalHandTally(const HandTables& tables);

    // Adds the final hands of one hold (a position mask), each counted weight
    // times.
    void Add(const HoldEvaluator::Deal& deal, std::uint8_t positionMask, std::int64_t weight);
    void Merge(const FinalHandTally& other);
    std::array<std::int64_t, kFinalHandCount> Counts() const;

private:
    const HandTables& mTables;
    std::array<std::uint64_t, kFinalHandCount> mDirect{};
    std::vector<std::uint64_t> mThree;
    std::vector<std::uint64_t> mTwo;
    std::vector<std::uint64_t> mOne;
    std::uint64_t mZero = 0;
};

}  // namespace analysis
