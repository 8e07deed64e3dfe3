#include "cardlogic/Hand.h"

#include <array>
#include <bit>
#include <map>
#include <stdexcept>

#include "cardlogic/PayTables.h"

namespace {

// Holds in advisor order: by size, then by ascending position list.
constexpr std::array<unsigned, 32> kOptionMasks = [] {
    std::array<unsigned, 32> masks{};
    std::size_t k = 0;
    for (int size = 0; size <= 5; ++size) {
        // Masks in ascending order would not list positions lexicographically,
        // so walk the position lists directly.
        int idx[5] = {0, 1, 2, 3, 4};
        // Steps to the next combination: find the rightmost index that can still grow, raise it,
        // and let the later ones follow it. For size 2 the limits are 3 and 4, so {0,4} is
        // followed by {1,2} and {3,4} is the last.
        while (true) {
            unsigned m = 0;
            for (int i = 0; i < size; ++i) m |= 1u << idx[i];
            // Size 0 stores mask 0 and leaves at once, so the empty hold is option 0. The sizes
            // give 1 + 5 + 10 + 10 + 5 + 1 = 32 masks, which fills the array exactly.
            masks[k++] = m;
            int i = size - 1;
            while (i >= 0 && idx[i] == 5 - size + i) --i;
            if (i < 0) break;
            ++idx[i];
            for (int j = i + 1; j < size; ++j) idx[j] = idx[j - 1] + 1;
        }
    }
    return masks;
}();

// Position of each hold (as a mask) in the option order.
constexpr std::array<unsigned, 32> kOptionIndex = [] {
    // The inverse of kOptionMasks. Each of the 32 masks occurs once there, so every entry gets
    // set: option 6 holds positions 0 and 1, mask 3, hence index[3] is 6.
    std::array<unsigned, 32> index{};
    for (unsigned k = 0; k < 32; ++k) index[kOptionMasks[k]] = k;
    return index;
}();

// Larger hands pass as well; the callers then look at the first five cards only.
void RequireFive(int count) {
    if (count < 5) throw std::out_of_range("hold advice needs five dealt cards, the hand has " + std::to_string(count));
}


}  // namespace

Hand::Hand(std::initializer_list<CardRef> cards) {
    for (const auto& c : cards) Add(c);
}

Hand::Hand(const std::vector<CardRef>& cards) {
    for (const auto& c : cards) Add(c);
}

void Hand::RemoveAt(int index) {
    // A negative index has to be caught before the cast, which would turn -1 into a huge position.
    if (index < 0) throw std::out_of_range("index out of range");
    mCards.erase_at(static_cast<std::size_t>(index));
}

const CardRef& Hand::At(int index) const {
    if (index < 0) throw std::out_of_range("index out of range");
    return mCards.at(static_cast<std::size_t>(index));
}

// Const, yet it refills mAnalysis from the cards as they are now. The rank getters call it first
// each time, so a card added or removed in between is taken into account.
void Hand::InitilzeMembers() const {
    const int n = Count();
    // Hands of up to five cards use stack arrays and avoid the two heap allocations made below for
    // larger ones.
    if (n <= 5) {
        int nums[5];
        int colors[5];
        for (int i = 0; i < n; ++i) {
            nums[i] = mCards[static_cast<std::size_t>(i)]->Num();
            colors[i] = mCards[static_cast<std::size_t>(i)]->Color();
        }
        mAnalysis.Analyze(nums, colors, n);
        return;
    }
    std::vector<int> nums;
    std::vector<int> colors;
    nums.reserve(mCards.size());
    colors.reserve(mCards.size());
    for (const auto& c : mCards) {
        nums.push_back(c->Num());
        colors.push_back(c->Color());
    }
    mAnalysis.Analyze(nums.data(), colors.data(), n);
}

bool Hand::ContainNumber(int num) const {
    for (const auto& c : mCards)
        if (c->Num() == num) return true;
    return false;
}

HandRank Hand::GetHandRankAfterDraw() const {
    InitilzeMembers();
    return mAnalysis.RankAfterDraw();
}

HandRank Hand::GetHandRankBeforeDraw() const {
    InitilzeMembers();
    return mAnalysis.RankBeforeDraw();
}

unsigned Hand::OptionMask(int index) {
    if (index < 0 || index >= 32) throw std::out_of_range("hold option index out of range");
    return kOptionMasks[static_cast<std::size_t>(index)];
}

// Option k holds the cards of kOptionMasks[k] in dealt order, so index k here and OptionMask(k)
// describe the same hold. Option 0 is empty and option 31 keeps all five.
std::vector<Hand> Hand::GetAllDrawOptionalHands() const {
    RequireFive(Count());
    std::vector<Hand> options(kOptionMasks.size());
    for (std::size_t k = 0; k < kOptionMasks.size(); ++k)
        for (std::size_t p = 0; p < 5; ++p)
            if (kOptionMasks[k] & (1u << p)) options[k].Add(mCards[p]);
    return options;
}

bool Hand::IsWeakHold(HandRank bestRank, HandRank heldRank, int heldCount) {
    return (bestRank == HandRank::Garbage && heldCount > 0) || bestRank != heldRank;
}

bool Hand::IsWeakHold(unsigned heldMask) const {
    RequireFive(Count());
    Hand held;
    for (std::size_t p = 0; p < 5; ++p)
        if (heldMask & (1u << p)) held.Add(mCards[p]);
    return IsWeakHold(GetBestHandsToHeld().front().first, held.GetHandRankBeforeDraw(), held.Count());
}

// Returns at most one hold per rank, ordered by the numeric value of the rank, lowest first.
// Ranking works on sorted cards, while the holds handed back list their cards in dealt order;
// sortedBit carries each card's dealt position from one order to the other.
std::vector<std::pair<HandRank, Hand>> Hand::GetBestHandsToHeld() const {
    RequireFive(Count());
    // Sort the five cards by number once; every hold is then a subsequence of
    // that order, so it needs no sorting of its own.
    int sortedNums[5];
    int sortedColors[5];
    unsigned sortedBit[5];  // the dealt position of each sorted card, as a mask bit
    // Insertion sort that moves number, suit and position bit together. The strict comparison
    // keeps equal numbers in dealt order. Numbers dealt as 10, 4, 7 become 4, 7, 10 with bits 2,
    // 4, 1.
    for (int p = 0; p < 5; ++p) {
        const int num = mCards[static_cast<std::size_t>(p)]->Num();
        int k = p;
        for (; k > 0 && sortedNums[k - 1] > num; --k) {
            sortedNums[k] = sortedNums[k - 1];
            sortedColors[k] = sortedColors[k - 1];
            sortedBit[k] = sortedBit[k - 1];
        }
        sortedNums[k] = num;
        sortedColors[k] = mCards[static_cast<std::size_t>(p)]->Color();
        sortedBit[k] = 1u << p;
    }

    // Cards of the same suit as each sorted card, as sorted-index bits.
    unsigned sameSuit[5];
    // Each mask includes the card itself. With sorted suits H, H, S, H, C, sameSuit[0] has bits 0,
    // 1 and 3 set, which is 11.
    for (int k = 0; k < 5; ++k) {
        sameSuit[k] = 0;
        for (int j = 0; j < 5; ++j)
            if (sortedColors[j] == sortedColors[k]) sameSuit[k] |= 1u << j;
    }

    // A hold's rank depends only on its cards, so walk the holds as subsets of
    // the sorted cards (no sorting, no branches to gather them) and keep, per
    // rank, the hold that comes first in the option order.
    constexpr unsigned kNone = 0xFFu;
    // One slot per rank, indexed by the rank's value divided by ten and multiplied back when the
    // result is built. A rank value of 370 or more would index past the end. kNone is larger than
    // any option index, so the first hold found for a rank beats it.
    std::array<unsigned, 37> firstOption;
    firstOption.fill(kNone);
    HandAnalysis analysis;
    for (unsigned subset = 0; subset < 32; ++subset) {
        int subNums[5];
        int n = 0;
        unsigned dealtMask = 0;
        for (int k = 0; k < 5; ++k) {
            const unsigned in = (subset >> k) & 1u;
            // The card is written whether or not it belongs to the subset, but n advances only if
            // it does, so the next card overwrites a skipped one. n never exceeds k here, which
            // keeps the write inside the array.
            subNums[n] = sortedNums[k];
            n += static_cast<int>(in);
            // 0u - in is all ones for a card in the subset and zero otherwise, so the position bit
            // is added without a branch.
            dealtMask |= sortedBit[k] & (0u - in);
        }
        // Suited means that no card of the subset falls outside the suit of its lowest card, so a
        // single card counts as suited. The test for the empty subset comes first because
        // countr_zero(0) is 32, far past the end of sameSuit.
        const bool suited = subset != 0 && (subset & ~sameSuit[std::countr_zero(subset)]) == 0;
        analysis.AnalyzeSorted(subNums, n, suited);
        const auto slot = static_cast<std::size_t>(static_cast<int>(analysis.RankBeforeDraw()) / 10);
        const unsigned option = kOptionIndex[dealtMask];
        // Subsets come in sorted-card order, not option order, so the smallest option has to be
        // tracked: if options 20 and 6 share a rank, 6 stays whichever is met first.
        if (option < firstOption[slot]) firstOption[slot] = option;
    }
    std::size_t found = 0;
    std::array<unsigned, 37> maskByRank;
    for (std::size_t slot = 0; slot < firstOption.size(); ++slot) {
        maskByRank[slot] = firstOption[slot] == kNone ? kNone : kOptionMasks[firstOption[slot]];
        if (firstOption[slot] != kNone) ++found;
    }

    std::vector<std::pair<HandRank, Hand>> best;
    best.reserve(found);
    // Slot 0 stands for no rank and is skipped.
    for (std::size_t slot = 1; slot < maskByRank.size(); ++slot) {
        if (maskByRank[slot] == kNone) continue;
        const auto rank = static_cast<HandRank>(static_cast<int>(slot) * 10);
        auto& [r, hold] = best.emplace_back(rank, Hand());
        (void)r;
        // Garbage is always the empty hold, which comes first.
        if (rank != HandRank::Garbage)
            for (std::size_t p = 0; p < 5; ++p)
                if (maskByRank[slot] & (1u << p)) hold.Add(mCards[p]);
        // Runs after the cards are in, since the analysis covers only what the hold contains at
        // this moment.
        hold.InitilzeMembers();
    }
    return best;
}

// Writes number-suit pairs in hand order, such as "14-S,10-H". A suit outside 1..4 is written as
// its number, which keeps the lookup inside kSuits.
std::string Hand::ToString() const {
    if (mCards.empty()) return "Empty";
    static constexpr const char* kSuits[] = {"C", "D", "H", "S"};
    std::string text;
    for (const auto& c : mCards) {
        if (!text.empty()) text += ',';
        text += std::to_string(c->Num());
        text += '-';
        const int color = c->Color();
        if (color >= 1 && color <= 4)
            text += kSuits[color - 1];
        else
            text += std::to_string(color);
    }
    return text;
}

// The game's own table, the first of the catalogue.
static_assert(PayTables::kAll[0].name == PayTables::kDefault);
double Hand::GetWin(HandRank rank, double bet) { return PayTables::kAll[0].Win(rank, bet); }

double Hand::GetRankReturn(HandRank rank) { return HandRankReturn(rank); }

std::string Hand::GetRankNameText(HandRank rank) { return std::string(HandRankText(rank)); }
