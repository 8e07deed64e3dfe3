/*
 * Turns hand ranks into printable names through a table held in rank order, with a validity check
 * guarding the lookup.
 */
#include "cardlogic/HandRank.h"

namespace {

// Indexed by value / 10 - 1.
constexpr std::array<std::string_view, 36> kNames = {
    "RoyalStraightFlush",
    "StraightFlush",
    "FourOfAKind",
    "FourToRoyalStraightFlush",
    "FullHouse",
    "Flush",
    "ThreeOfAKind",
    "Straight",
    "FourToStraightFlush",
    "TwoPairs",
    "HighPair",
    "ThreeToRoyalStraightFlush",
    "FourToFlush",
    "UnSuitedTJQK",
    "LowPair",
    "FourToOutsideStraight0to2HighCards",
    "ThreeToStraightFlushType1",
    "SuitedQJ",
    "FourToInsideStraight4HighCards",
    "SuitedKQorKJ",
    "SuitedAKorAQorAJ",
    "FourToInsideStraight3HighCards",
    "ThreeToStraightFlushType2",
    "UnsuitedJQK",
    "UnsuitedJQ",
    "SuitedTJ",
    "TwoUsuitedHighCardsKHighest",
    "SuitedTQ",
    "TwoUnsuitedHighCardsAHighest",
    "JOnly",
    "SuitedTK",
    "QOnly",
    "KOnly",
    "AOnly",
    "ThreeToStraightFlushType3",
    "Garbage",
};

}  // namespace

// The multiple-of-ten test matters as much as the range: 115 lies between 10 and 360 but is no
// rank.
bool IsHandRank(int value) { return value >= 10 && value <= 360 && value % 10 == 0; }

std::string_view HandRankName(HandRank rank) {
    const int value = static_cast<int>(rank);
    // Rank 110 gives index 110 / 10 - 1 = 10, HighPair. The check comes first because an enum can
    // hold a number outside its enumerators.
    return IsHandRank(value) ? kNames[static_cast<std::size_t>(value / 10 - 1)] : std::string_view("None");
}
