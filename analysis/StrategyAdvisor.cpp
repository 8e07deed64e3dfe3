/*
 * Answers the strategy rank of a hold by table lookup instead of by classifying cards each time.
 * The constructor has Fill walk the patterns of zero to five sorted numbers, run HandAnalysis on
 * sample cards for each and store the result in one byte. Rank and Advice then only compute a
 * pattern's key and its one-suit bit. The three must build keys the same way, since the table
 * stores no key to check against.
 */
#include "analysis/StrategyAdvisor.h"

#include <array>
#include <bit>
#include <stdexcept>

#include "analysis/SubsetIndex.h"
#include "analysis/TableCache.h"
#include "analysis/Unroll.h"
#include "cardlogic/HandAnalysis.h"

namespace analysis {

namespace {

// A pattern's sorted numbers n0 <= n1 <= ... are ranked among all such lists
// of their size: the sum of C(n_j + j, j + 1). With the offsets of the sizes
// before it, all patterns fit in 8,568 entries.
constexpr std::array<std::array<std::uint32_t, 5>, 13> MakeSlots() {
    // For a pair of aces, numbers 12 and 12, the slots are C(12,1) = 12 and C(13,2) = 78. Their
    // sum 90 is the last of the 91 pairs, and with offset 14 it gives 104, just below the triples
    // at 105.
    std::array<std::array<std::uint32_t, 5>, 13> slot{};
    for (std::size_t n = 0; n < 13; ++n) {
        for (std::size_t j = 0; j < 5; ++j)
            slot[n][j] = SubsetIndex::Binomial(static_cast<int>(n + j), static_cast<int>(j + 1));
    }
    return slot;
}
constexpr auto kSlot = MakeSlots();  // [number][place]
constexpr std::array<std::uint32_t, 7> kOffset = {0, 1, 14, 105, 560, 2380, 8568};

// One suit among the suits in this bit set.
constexpr std::array<bool, 16> kOneSuit = {false, true,  true,  false, true,  false, false, false,
                                           true,  false, false, false, false, false, false, false};

// Extends the list one number at a time and classifies it once it has size entries. Start with at
// = 0 and lowest = 0.
void Fill(std::vector<std::uint8_t>& ranks, std::array<int, 5>& numbers, int size, int at, int lowest) {
    if (at == size) {
        std::uint32_t key = kOffset[static_cast<std::size_t>(size)];
        bool distinct = true;
        for (int i = 0; i < size; ++i) {
            key += kSlot[static_cast<std::size_t>(numbers[static_cast<std::size_t>(i)])][static_cast<std::size_t>(i)];
            if (i > 0 && numbers[static_cast<std::size_t>(i)] == numbers[static_cast<std::size_t>(i - 1)])
                distinct = false;
        }
        std::array<int, 5> nums{};
        std::array<int, 5> colors{};
        for (int suited = 0; suited < 2; ++suited) {
            // A single card is always one suit, and repeated numbers never are.
            if (suited == 0 && size == 1) continue;
            if (suited == 1 && (size == 0 || !distinct)) continue;
            for (int i = 0; i < size; ++i) {
                nums[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(i)] + 2;
                int copy = 0;
                for (int j = 0; j < i; ++j)
                    copy += numbers[static_cast<std::size_t>(j)] == numbers[static_cast<std::size_t>(i)];
                // Sample suits: all 4 when suited; 1, 2, 2, ... for different numbers in mixed
                // suits; otherwise the copies of a number count up, so 5, 5, 9 gets 1, 2, 1 and no
                // card occurs twice.
                colors[static_cast<std::size_t>(i)] = suited != 0 ? 4 : distinct ? (i == 0 ? 1 : 2) : copy + 1;
            }
            HandAnalysis analysis;
            analysis.Analyze(nums.data(), colors.data(), size);
            // The division makes the rank fit a byte and Rank multiplies it back, so a rank that
            // is no multiple of 10 would come back changed.
            ranks[key * 2 + static_cast<std::uint32_t>(suited)] =
                static_cast<std::uint8_t>(static_cast<int>(analysis.RankBeforeDraw()) / 10);
        }
        return;
    }
    // Starting at lowest keeps the list sorted, so an equal number four places back means that all
    // four cards are used.
    for (int n = lowest; n < 13; ++n) {
        // At most four cards of a number.
        if (at >= 4 && numbers[static_cast<std::size_t>(at - 4)] == n) continue;
        numbers[static_cast<std::size_t>(at)] = n;
        Fill(ranks, numbers, size, at + 1, n);
    }
}

}  // namespace

// The 36 stays in slots Fill skips, such as five of a number or a suited pair, which different
// cards cannot reach.
StrategyAdvisor::StrategyAdvisor() : mRanks(kOffset[6] * 2, static_cast<std::uint8_t>(36)) {
    std::array<int, 5> numbers{};
    for (int size = 0; size <= 5; ++size) Fill(mRanks, numbers, size, 0, 0);
}

std::uint64_t StrategyAdvisor::Fingerprint() const { return cachefile::CacheFile::Checksum(mRanks); }

// The codes must ascend because a number's slot depends on its place; count must be 0 to 5.
HandRank StrategyAdvisor::Rank(const CardCodeValue* ascending, int count) const {
    std::uint32_t key = kOffset[static_cast<std::size_t>(count)];
    unsigned suits = 0;
    for (int i = 0; i < count; ++i) {
        key += kSlot[static_cast<std::size_t>(CardCode::Rank(ascending[i]))][static_cast<std::size_t>(i)];
        suits |= 1U << CardCode::Suit(ascending[i]);
    }
    return static_cast<HandRank>(mRanks[key * 2 + (kOneSuit[suits] ? 1U : 0U)] * 10);
}

std::uint8_t StrategyAdvisor::Advice(const DealtCodes& cards) const {
    if (!CardCode::IsValidDeal(cards)) throw std::invalid_argument("a deal needs five different cards");
    HoldEvaluator::Deal deal;
    HoldEvaluator::Prepare(cards, deal);
    return Advice(deal);
}

std::uint8_t StrategyAdvisor::Advice(const HoldEvaluator::Deal& deal) const {
    // Pattern keys by sorted mask, each built from the mask without its top card.
    std::array<std::uint32_t, 32> key;
    std::array<unsigned, 32> suits;
    key[0] = 0;
    suits[0] = 0;
    // Dropping the top bit gives a smaller mask, so its key is already there: 0b10110 extends
    // 0b00110 with card 4 at place 2. The size offset is left out until the lookup.
    Unroll<31>([&](auto i) {
        constexpr unsigned m = static_cast<unsigned>(i) + 1;
        constexpr unsigned top = static_cast<unsigned>(std::bit_width(m)) - 1;
        constexpr unsigned rest = m ^ (1U << top);
        constexpr std::size_t place = static_cast<std::size_t>(std::popcount(rest));
        key[m] = key[rest] + kSlot[static_cast<std::size_t>(CardCode::Rank(deal.sorted[top]))][place];
        suits[m] = suits[rest] | 1U << CardCode::Suit(deal.sorted[top]);
    });
    // The best rank, and among equals the earliest option: the least of
    // rank * 32 + option.
    unsigned best = ~0U;
    Unroll<HoldOptions::kCount>([&](auto option) {
        constexpr std::uint8_t mask = HoldOptions::At(static_cast<int>(option));
        constexpr std::size_t size = static_cast<std::size_t>(std::popcount(static_cast<unsigned>(mask)));
        unsigned m = deal.sortedMask[mask];
        unsigned rank = mRanks[(kOffset[size] + key[m]) * 2 + (kOneSuit[suits[m]] ? 1U : 0U)];
        // A lower rank is better. With rank 7, option 3 gives 227 and option 6 gives 230, so the
        // earlier option wins the tie.
        unsigned candidate = rank << 5 | static_cast<unsigned>(option);
        best = candidate < best ? candidate : best;
    });
    return HoldOptions::At(static_cast<int>(best & 31U));
}

}  // namespace analysis
