/*
 * Answers what a rank is called, how it is displayed and what it returns from one constant table
 * with a row for each rank. The three lookups share FactsOf, which asks IsHandRank first, so a
 * value outside the scale ends as "None" or 0 and is not used as an index.
 */
#include "cardlogic/HandRank.h"

namespace {

// Each rank's enumerator name, display text and expected return per unit bet of
// holding it, best first: indexed by value / 10 - 1.
struct RankFacts {
    std::string_view name;
    std::string_view text;
    double expectedReturn;
};
// Row order is tied to the enumerator values: row 0 is 10 and row 35 is 360. A rank added in the
// middle has to be added here at the same place, or each later rank reads its neighbour's facts.
// Three rows share the text "3 to Straight Flush", so only the name identifies a rank.
constexpr std::array<RankFacts, 36> kRanks = {{
    {"RoyalStraightFlush", "Royal Straight Flush", 800},
    {"StraightFlush", "Straight Flush", 50},
    {"FourOfAKind", "4 of a Kind", 25},
    {"FourToRoyalStraightFlush", "4 to Royal Flush", 18.5617},
    {"FullHouse", "Full House", 9},
    {"Flush", "Flush", 6},
    {"ThreeOfAKind", "3 of a Kind", 4.3025},
    {"Straight", "Straight", 4},
    {"FourToStraightFlush", "4 to Staight Flush", 2.59574},
    {"TwoPairs", "Two Pairs", 2.59574},
    {"HighPair", "High Pair", 1.5365},
    {"ThreeToRoyalStraightFlush", "3 to Royal Flush", 1.2868},
    {"FourToFlush", "4 to Flush", 1.2766},
    {"UnSuitedTJQK", "Unsuited TJQK", 0.8723},
    {"LowPair", "Low Pair", 0.8237},
    {"FourToOutsideStraight0to2HighCards", "4 to outside Straight with 0-2 high cards", 0.6809},
    {"ThreeToStraightFlushType1", "3 to Straight Flush", 0.6207},
    {"SuitedQJ", "Suited JQ", 0.60004},
    {"FourToInsideStraight4HighCards", "4 to inside Straight with 4 high cards", 0.5957},
    {"SuitedKQorKJ", "Suited KQ or KJ", 0.5821},
    {"SuitedAKorAQorAJ", "Suited Ace and high card", 0.5678},
    {"FourToInsideStraight3HighCards", "4 to inside Straight with 3 high cards", 0.5319},
    {"ThreeToStraightFlushType2", "3 to Straight Flush", 0.5097},
    {"UnsuitedJQK", "Unsuited JQK", 0.499},
    {"UnsuitedJQ", "Unsuited JQ", 0.498},
    {"SuitedTJ", "Suited TJ", 0.4968},
    {"TwoUsuitedHighCardsKHighest", "2 unsuited high cards with King high", 0.4862},
    {"SuitedTQ", "Suited TQ", 0.4825},
    {"TwoUnsuitedHighCardsAHighest", "2 unsuited high cards with Ace", 0.4743},
    {"JOnly", "Jack only", 0.4649},
    {"SuitedTK", "Suited TK", 0.4682},
    {"QOnly", "Queen only", 0.4681},
    {"KOnly", "King only", 0.4649},
    {"AOnly", "Ace only", 0.464},
    {"ThreeToStraightFlushType3", "3 to Straight Flush", 0.4431},
    {"Garbage", "Garbage", 0.3597},
}};

// ThreeOfAKind is 70, so 70 / 10 - 1 gives row 6. The pointer is into the constant table and stays
// valid.
const RankFacts* FactsOf(HandRank rank) {
    const int value = static_cast<int>(rank);
    return IsHandRank(value) ? &kRanks[static_cast<std::size_t>(value / 10 - 1)] : nullptr;
}

}  // namespace

// The remainder test matters because division rounds down: 115 is in range, yet would land on row
// 10, HighPair.
bool IsHandRank(int value) { return value >= 10 && value <= 360 && value % 10 == 0; }

std::string_view HandRankName(HandRank rank) {
    const RankFacts* facts = FactsOf(rank);
    return facts ? facts->name : std::string_view("None");
}

std::string_view HandRankText(HandRank rank) {
    const RankFacts* facts = FactsOf(rank);
    return facts ? facts->text : std::string_view("None");
}

double HandRankReturn(HandRank rank) {
    const RankFacts* facts = FactsOf(rank);
    return facts ? facts->expectedReturn : 0;
}
