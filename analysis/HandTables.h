#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "analysis/FinalHand.h"

namespace analysis {

// Every five-card hand's pay category, and for every set of 0 to 4 cards how
// many five-card hands of each category contain it. Independent of the pay
// table; about 5.6 MB in all, in one block so that it can live in a file.
class HandTables {
public:
    template <typename T>
    using Counts = std::array<T, kFinalHandCount>;

    // Builds the tables; threads > 1 splits the work by top card.
    explicit HandTables(unsigned threads = 1);
    HandTables(const HandTables&) = delete;
    HandTables& operator=(const HandTables&) = delete;

    // The process's one set of tables, never freed: read from the cache file
    // (TableCache.h) or built and written there on first use. Thread-safe.
    static const HandTables& Shared(unsigned threads = 1);

    // Views tables laid out as Bytes() gives them; the block must outlive
    // this object. Nothing is checked here (TableCache checks the file).
    static std::unique_ptr<HandTables> View(const std::uint8_t* block);

    // The whole block, as the cache file stores it.
    std::span<const std::uint8_t> Bytes() const { return {mBlock, kBytes}; }

    // Category of the five-card hand with this subset index.
    FinalHand Five(std::uint32_t index) const { return static_cast<FinalHand>(mFive[index]); }
    const Counts<std::uint8_t>& Four(std::uint32_t index) const { return mFour[index]; }
    const Counts<std::uint16_t>& Three(std::uint32_t index) const { return mThree[index]; }
    const Counts<std::uint16_t>& Two(std::uint32_t index) const { return mTwo[index]; }
    const Counts<std::uint32_t>& One(std::uint32_t index) const { return mOne[index]; }
    const Counts<std::uint32_t>& Zero() const { return *mZeroCounts; }

    // Adds sign times the category counts of the k-card set with this index
    // (k = 5 counts the hand itself once).
    void AddCounts(int k, std::uint32_t index, std::int64_t sign, std::array<std::int64_t, kFinalHandCount>& out) const;

    // Pay category of five ascending, distinct card codes.
    static FinalHand Classify(const std::uint8_t* ascending);

    // Byte offsets of the parts in the block, each aligned for its counts.
    static constexpr std::size_t kFiveAt = 0;
    static constexpr std::size_t kFourAt = kFiveAt + 2598960;
    static constexpr std::size_t kThreeAt = kFourAt + 270725 * sizeof(Counts<std::uint8_t>) + 2;
    static constexpr std::size_t kTwoAt = kThreeAt + 22100 * sizeof(Counts<std::uint16_t>);
    static constexpr std::size_t kOneAt = kTwoAt + 1326 * sizeof(Counts<std::uint16_t>);
    static constexpr std::size_t kZeroAt = kOneAt + 52 * sizeof(Counts<std::uint32_t>);
    static constexpr std::size_t kBytes = kZeroAt + sizeof(Counts<std::uint32_t>);

private:
    struct Viewed {};
    HandTables(Viewed, const std::uint8_t* block);
    void Point(std::uint8_t* block);

    std::unique_ptr<std::uint8_t[]> mOwned;
    const std::uint8_t* mBlock = nullptr;
    std::uint8_t* mFive = nullptr;
    Counts<std::uint8_t>* mFour = nullptr;
    Counts<std::uint16_t>* mThree = nullptr;
    Counts<std::uint16_t>* mTwo = nullptr;
    Counts<std::uint32_t>* mOne = nullptr;
    Counts<std::uint32_t>* mZeroCounts = nullptr;
};

static_assert(HandTables::kThreeAt % alignof(HandTables::Counts<std::uint16_t>) == 0 &&
              HandTables::kOneAt % alignof(HandTables::Counts<std::uint32_t>) == 0 &&
              HandTables::kZeroAt % alignof(HandTables::Counts<std::uint32_t>) == 0);

}  // namespace analysis
