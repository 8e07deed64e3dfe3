#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/FinalHand.h"

namespace analysis {

// Every five-card hand's pay category, and for every set of 0 to 4 cards how
// many five-card hands of each category contain it. Independent of the pay
// table; about 6 MB in all.
class HandTables {
public:
    template <typename T>
    using Counts = std::array<T, kFinalHandCount>;

    // Builds the tables; threads > 1 splits the work by top card.
    explicit HandTables(unsigned threads = 1);

    // Category of the five-card hand with this subset index.
    FinalHand Five(std::uint32_t index) const { return static_cast<FinalHand>(mFive[index]); }
    const Counts<std::uint8_t>& Four(std::uint32_t index) const { return mFour[index]; }
    const Counts<std::uint16_t>& Three(std::uint32_t index) const { return mThree[index]; }
    const Counts<std::uint16_t>& Two(std::uint32_t index) const { return mTwo[index]; }
    const Counts<std::uint32_t>& One(std::uint32_t index) const { return mOne[index]; }
    const Counts<std::uint32_t>& Zero() const { return mZero; }

    // Adds sign times the category counts of the k-card set with this index
    // (k = 5 counts the hand itself once).
    void AddCounts(int k, std::uint32_t index, std::int64_t sign, std::array<std::int64_t, kFinalHandCount>& out) const;

    // Pay category of five ascending, distinct card codes.
    static FinalHand Classify(const std::uint8_t* ascending);

private:
    std::vector<std::uint8_t> mFive;
    std::vector<Counts<std::uint8_t>> mFour;
    std::vector<Counts<std::uint16_t>> mThree;
    std::vector<Counts<std::uint16_t>> mTwo;
    std::vector<Counts<std::uint32_t>> mOne;
    Counts<std::uint32_t> mZero{};
};

}  // namespace analysis
