/*
 * Counts the final hands of many holds in two stages. Add spreads a hold's weight over the dealt
 * subsets that contain it: five- and four-card sets go straight into the category sums, smaller
 * ones only into a coefficient for their index. Counts later expands those coefficients through
 * the tables and leaves the tally unchanged, and Merge joins tallies that were filled separately.
 */
#include "analysis/FinalHandTally.h"

#include "analysis/SubsetIndex.h"
#include "analysis/Unroll.h"

namespace analysis {

FinalHandTally::FinalHandTally(const HandTables& tables)
    : mTables(tables), mThree(SubsetIndex::Count(3)), mTwo(SubsetIndex::Count(2)), mOne(SubsetIndex::Count(1)) {}

void FinalHandTally::Add(const HoldEvaluator::Deal& deal, std::uint8_t positionMask, std::int64_t weight) {
    const unsigned hold = deal.sortedMask[positionMask];
    const int held = HoldOptions::Held(hold);
    // Every dealt subset m that contains the hold, signed by the discards it adds.
    Unroll<32>([&](auto i) {
        constexpr unsigned m = static_cast<unsigned>(i);
        constexpr int size = std::popcount(m);
        if ((m & hold) != hold) return;
        // A negative weight converts to its two's complement, so adding it modulo 2^64 subtracts.
        // For a hold of two cards, the three-card supersets get -weight, the four-card ones
        // +weight and the full deal -weight.
        const std::uint64_t w = static_cast<std::uint64_t>(((size - held) & 1) != 0 ? -weight : weight);
        const std::uint32_t index = deal.index[m];
        if constexpr (size == 5) {
            mDirect[static_cast<std::size_t>(mTables.Five(index))] += w;
        } else if constexpr (size == 4) {
            const auto& counts = mTables.Four(index);
            for (std::size_t c = 0; c < counts.size(); ++c) mDirect[c] += w * static_cast<std::uint64_t>(counts[c]);
        } else if constexpr (size == 3) {
            mThree[index] += w;
        } else if constexpr (size == 2) {
            mTwo[index] += w;
        } else if constexpr (size == 1) {
            mOne[index] += w;
        } else {
            mZero += w;
        }
    });
}

void FinalHandTally::Merge(const FinalHandTally& other) {
    for (std::size_t c = 0; c < mDirect.size(); ++c) mDirect[c] += other.mDirect[c];
    for (std::size_t i = 0; i < mThree.size(); ++i) mThree[i] += other.mThree[i];
    for (std::size_t i = 0; i < mTwo.size(); ++i) mTwo[i] += other.mTwo[i];
    for (std::size_t i = 0; i < mOne.size(); ++i) mOne[i] += other.mOne[i];
    mZero += other.mZero;
}

std::array<std::int64_t, kFinalHandCount> FinalHandTally::Counts() const {
    std::array<std::uint64_t, kFinalHandCount> sum = mDirect;
    auto add = [&sum](std::uint64_t w, const auto& counts) {
        if (w == 0) return;
        for (std::size_t c = 0; c < sum.size(); ++c) sum[c] += w * static_cast<std::uint64_t>(counts[c]);
    };
    for (std::uint32_t i = 0; i < mThree.size(); ++i) add(mThree[i], mTables.Three(i));
    for (std::uint32_t i = 0; i < mTwo.size(); ++i) add(mTwo[i], mTables.Two(i));
    for (std::uint32_t i = 0; i < mOne.size(); ++i) add(mOne[i], mTables.One(i));
    add(mZero, mTables.Zero());
    std::array<std::int64_t, kFinalHandCount> out{};
    // Sums and products of wrapped values stay right modulo 2^64, so only the finished count has
    // to fit the signed type.
    for (std::size_t c = 0; c < out.size(); ++c) out[c] = static_cast<std::int64_t>(sum[c]);
    return out;
}

}  // namespace analysis
