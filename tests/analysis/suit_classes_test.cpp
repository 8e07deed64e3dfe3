/*
 * Checks the grouping of deals that differ only by a renaming of suits. For each class the test
 * works out the full set of equivalent deals itself, then compares its size with the class weight
 * and uses its least member as a unique name. Distinct names together with weights that add up to
 * all five-card deals show that the classes cover each deal exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "analysis/SubsetIndex.h"
#include "analysis/SuitClasses.h"

using analysis::CardCode;
using analysis::DealtCodes;
using analysis::SuitClasses;

namespace {

// The least of a deal's images under the 24 suit permutations, and how many
// different deals those images are.
std::pair<DealtCodes, std::size_t> Orbit(const DealtCodes& cards) {
    // Must start in ascending order: next_permutation returns false on wrapping round to it, so
    // all 24 orders are visited.
    std::array<int, 4> perm = {0, 1, 2, 3};
    // The set removes images that coincide and keeps the least one first. A royal flush has only 4
    // different images, one per suit.
    std::set<DealtCodes> images;
    do {
        DealtCodes image{};
        for (std::size_t i = 0; i < 5; ++i)
            image[i] =
                CardCode::Make(CardCode::Rank(cards[i]), perm[static_cast<std::size_t>(CardCode::Suit(cards[i]))]);
        // A deal is an unordered set of cards, so images are sorted before they are compared.
        std::sort(image.begin(), image.end());
        images.insert(image);
    } while (std::next_permutation(perm.begin(), perm.end()));
    return {*images.begin(), images.size()};
}

}  // namespace

TEST(SuitClasses, EveryDealFallsInExactlyOneClassOfItsOrbitSize) {
    auto classes = SuitClasses::Enumerate();
    ASSERT_EQ(classes.size(), 134459U);
    std::set<DealtCodes> seen;
    std::uint64_t deals = 0;
    for (const auto& c : classes) {
        ASSERT_TRUE(CardCode::IsValidDeal(c.cards));
        ASSERT_TRUE(std::is_sorted(c.cards.begin(), c.cards.end()));
        auto [least, size] = Orbit(c.cards);
        ASSERT_EQ(c.weight, size);
        ASSERT_TRUE(seen.insert(least).second) << "two classes share an orbit";
        deals += c.weight;
    }
    EXPECT_EQ(deals, analysis::SubsetIndex::Count(5));
}

TEST(SuitClasses, ChunksSplitTheClassesByTheirTopTwoRanks) {
    std::size_t total = 0;
    for (int chunk = 0; chunk < SuitClasses::kChunks; ++chunk) {
        std::vector<SuitClasses::Class> part;
        SuitClasses::EnumerateChunk(chunk, part);
        ASSERT_FALSE(part.empty()) << chunk;
        // The cards are ascending, so the last one carries the highest rank, which must be the
        // same throughout a chunk.
        int top = CardCode::Rank(part.front().cards[4]);
        for (const auto& c : part) ASSERT_EQ(CardCode::Rank(c.cards[4]), top) << chunk;
        total += part.size();
    }
    // The chunk sizes must add up to the full number of classes.
    EXPECT_EQ(total, 134459U);
    std::vector<SuitClasses::Class> first;
    SuitClasses::EnumerateChunk(0, first);
    EXPECT_EQ(CardCode::Rank(first.front().cards[4]), 12);  // aces
}
