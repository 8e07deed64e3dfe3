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
        while (true) {
            unsigned m = 0;
            for (int i = 0; i < size; ++i) m |= 1u << idx[i];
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
    std::array<unsigned, 32> index{};
    for (unsigned k = 0; k < 32; ++k) index[kOptionMasks[k]] = k;
    return index;
}();

void RequireFive(int count) {
    if (count < 5) throw std::out_of_range("hold advice needs five dealt cards, the hand has " + std::to_string(count));
}

const std::map<HandRank, std::string>& RankTexts() {
    static const std::map<HandRank, std::string> texts = {
        {HandRank::RoyalStraightFlush, "Royal Straight Flush"},
        {HandRank::StraightFlush, "Straight Flush"},
        {HandRank::FourOfAKind, "4 of a Kind"},
        {HandRank::FourToRoyalStraightFlush, "4 to Royal Flush"},
        {HandRank::FullHouse, "Full House"},
        {HandRank::Flush, "Flush"},
        {HandRank::ThreeOfAKind, "3 of a Kind"},
        {HandRank::Straight, "Straight"},
        {HandRank::FourToStraightFlush, "4 to Staight Flush"},
        {HandRank::TwoPairs, "Two Pairs"},
        {HandRank::HighPair, "High Pair"},
        {HandRank::ThreeToRoyalStraightFlush, "3 to Royal Flush"},
        {HandRank::FourToFlush, "4 to Flush"},
        {HandRank::UnSuitedTJQK, "Unsuited TJQK"},
        {HandRank::LowPair, "Low Pair"},
        {HandRank::FourToOutsideStraight0to2HighCards, "4 to outside Straight with 0-2 high cards"},
        {HandRank::ThreeToStraightFlushType1, "3 to Straight Flush"},
        {HandRank::SuitedQJ, "Suited JQ"},
        {HandRank::FourToInsideStraight4HighCards, "4 to inside Straight with 4 high cards"},
        {HandRank::SuitedKQorKJ, "Suited KQ or KJ"},
        {HandRank::SuitedAKorAQorAJ, "Suited Ace and high card"},
        {HandRank::FourToInsideStraight3HighCards, "4 to inside Straight with 3 high cards"},
        {HandRank::ThreeToStraightFlushType2, "3 to Straight Flush"},
        {HandRank::UnsuitedJQK, "Unsuited JQK"},
        {HandRank::UnsuitedJQ, "Unsuited JQ"},
        {HandRank::SuitedTJ, "Suited TJ"},
        {HandRank::TwoUsuitedHighCardsKHighest, "2 unsuited high cards with King high"},
        {HandRank::SuitedTQ, "Suited TQ"},
        {HandRank::TwoUnsuitedHighCardsAHighest, "2 unsuited high cards with Ace"},
        {HandRank::JOnly, "Jack only"},
        {HandRank::SuitedTK, "Suited TK"},
        {HandRank::QOnly, "Queen only"},
        {HandRank::KOnly, "King only"},
        {HandRank::AOnly, "Ace only"},
        {HandRank::ThreeToStraightFlushType3, "3 to Straight Flush"},
        {HandRank::Garbage, "Garbage"},
    };
    return texts;
}

}  // namespace

Hand::Hand(std::initializer_list<CardRef> cards) {
    for (const auto& c : cards) Add(c);
}

Hand::Hand(const std::vector<CardRef>& cards) {
    for (const auto& c : cards) Add(c);
}

void Hand::RemoveAt(int index) {
    if (index < 0) throw std::out_of_range("index out of range");
    mCards.erase_at(static_cast<std::size_t>(index));
}

const CardRef& Hand::At(int index) const {
    if (index < 0) throw std::out_of_range("index out of range");
    return mCards.at(static_cast<std::size_t>(index));
}

void Hand::InitilzeMembers() const {
    const int n = Count();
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

std::vector<std::pair<HandRank, Hand>> Hand::GetBestHandsToHeld() const {
    RequireFive(Count());
    // Sort the five cards by number once; every hold is then a subsequence of
    // that order, so it needs no sorting of its own.
    int sortedNums[5];
    int sortedColors[5];
    unsigned sortedBit[5];  // the dealt position of each sorted card, as a mask bit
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
    for (int k = 0; k < 5; ++k) {
        sameSuit[k] = 0;
        for (int j = 0; j < 5; ++j)
            if (sortedColors[j] == sortedColors[k]) sameSuit[k] |= 1u << j;
    }

    // A hold's rank depends only on its cards, so walk the holds as subsets of
    // the sorted cards (no sorting, no branches to gather them) and keep, per
    // rank, the hold that comes first in the option order.
    constexpr unsigned kNone = 0xFFu;
    std::array<unsigned, 37> firstOption;
    firstOption.fill(kNone);
    HandAnalysis analysis;
    for (unsigned subset = 0; subset < 32; ++subset) {
        int subNums[5];
        int n = 0;
        unsigned dealtMask = 0;
        for (int k = 0; k < 5; ++k) {
            const unsigned in = (subset >> k) & 1u;
            subNums[n] = sortedNums[k];
            n += static_cast<int>(in);
            dealtMask |= sortedBit[k] & (0u - in);
        }
        const bool suited = subset != 0 && (subset & ~sameSuit[std::countr_zero(subset)]) == 0;
        analysis.AnalyzeSorted(subNums, n, suited);
        const auto slot = static_cast<std::size_t>(static_cast<int>(analysis.RankBeforeDraw()) / 10);
        const unsigned option = kOptionIndex[dealtMask];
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
    for (std::size_t slot = 1; slot < maskByRank.size(); ++slot) {
        if (maskByRank[slot] == kNone) continue;
        const auto rank = static_cast<HandRank>(static_cast<int>(slot) * 10);
        auto& [r, hold] = best.emplace_back(rank, Hand());
        (void)r;
        // Garbage is always the empty hold, which comes first.
        if (rank != HandRank::Garbage)
            for (std::size_t p = 0; p < 5; ++p)
                if (maskByRank[slot] & (1u << p)) hold.Add(mCards[p]);
        hold.InitilzeMembers();
    }
    return best;
}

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

double Hand::GetRankReturn(HandRank rank) {
    switch (rank) {
        case HandRank::RoyalStraightFlush: return 800;
        case HandRank::StraightFlush: return 50;
        case HandRank::FourOfAKind: return 25;
        case HandRank::FourToRoyalStraightFlush: return 18.5617;
        case HandRank::FullHouse: return 9;
        case HandRank::Flush: return 6;
        case HandRank::ThreeOfAKind: return 4.3025;
        case HandRank::Straight: return 4;
        case HandRank::FourToStraightFlush: return 2.59574;
        case HandRank::TwoPairs: return 2.59574;
        case HandRank::HighPair: return 1.5365;
        case HandRank::ThreeToRoyalStraightFlush: return 1.2868;
        case HandRank::FourToFlush: return 1.2766;
        case HandRank::UnSuitedTJQK: return 0.8723;
        case HandRank::LowPair: return 0.8237;
        case HandRank::FourToOutsideStraight0to2HighCards: return 0.6809;
        case HandRank::ThreeToStraightFlushType1: return 0.6207;
        case HandRank::SuitedQJ: return 0.60004;
        case HandRank::FourToInsideStraight4HighCards: return 0.5957;
        case HandRank::SuitedKQorKJ: return 0.5821;
        case HandRank::SuitedAKorAQorAJ: return 0.5678;
        case HandRank::FourToInsideStraight3HighCards: return 0.5319;
        case HandRank::ThreeToStraightFlushType2: return 0.5097;
        case HandRank::UnsuitedJQK: return 0.499;
        case HandRank::UnsuitedJQ: return 0.498;
        case HandRank::SuitedTJ: return 0.4968;
        case HandRank::TwoUsuitedHighCardsKHighest: return 0.4862;
        case HandRank::SuitedTQ: return 0.4825;
        case HandRank::TwoUnsuitedHighCardsAHighest: return 0.4743;
        case HandRank::JOnly: return 0.4649;
        case HandRank::SuitedTK: return 0.4682;
        case HandRank::QOnly: return 0.4681;
        case HandRank::KOnly: return 0.4649;
        case HandRank::AOnly: return 0.464;
        case HandRank::ThreeToStraightFlushType3: return 0.4431;
        case HandRank::Garbage: return 0.3597;
    }
    return 0;
}

std::string Hand::GetRankNameText(HandRank rank) {
    const auto& texts = RankTexts();
    const auto it = texts.find(rank);
    return it == texts.end() ? "None" : it->second;
}
