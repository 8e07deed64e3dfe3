#pragma once

#include <array>
#include <string_view>

// The strategy list and the final-hand ranks in one scale: lower is better.
// Values are compared as numbers; a final hand pays exactly when its rank is
// HighPair (110) or better.
enum class HandRank : int {
    RoyalStraightFlush = 10,
    StraightFlush = 20,
    FourOfAKind = 30,
    FourToRoyalStraightFlush = 40,
    FullHouse = 50,
    Flush = 60,
    ThreeOfAKind = 70,
    Straight = 80,
    FourToStraightFlush = 90,
    TwoPairs = 100,
    HighPair = 110,
    ThreeToRoyalStraightFlush = 120,
    FourToFlush = 130,
    UnSuitedTJQK = 140,
    LowPair = 150,
    FourToOutsideStraight0to2HighCards = 160,
    ThreeToStraightFlushType1 = 170,
    SuitedQJ = 180,
    FourToInsideStraight4HighCards = 190,
    SuitedKQorKJ = 200,
    SuitedAKorAQorAJ = 210,
    FourToInsideStraight3HighCards = 220,
    ThreeToStraightFlushType2 = 230,
    UnsuitedJQK = 240,
    UnsuitedJQ = 250,
    SuitedTJ = 260,
    TwoUsuitedHighCardsKHighest = 270,
    SuitedTQ = 280,
    TwoUnsuitedHighCardsAHighest = 290,
    JOnly = 300,
    SuitedTK = 310,
    QOnly = 320,
    KOnly = 330,
    AOnly = 340,
    ThreeToStraightFlushType3 = 350,
    Garbage = 360,
};

// A final hand of this rank or better earns the post-to-multiply offer. When a
// timed game's time is up the offer comes before the result, and the game ends
// at the next hand settled, so the backend's check of a record allows that hand.
inline constexpr HandRank kMinRankForPostOffer = HandRank::Flush;
constexpr bool EarnsPostOffer(HandRank rank) {
    return static_cast<int>(rank) <= static_cast<int>(kMinRankForPostOffer);
}

// All 36 ranks, best first.
inline constexpr std::array<HandRank, 36> AllHandRanks = {
    HandRank::RoyalStraightFlush,
    HandRank::StraightFlush,
    HandRank::FourOfAKind,
    HandRank::FourToRoyalStraightFlush,
    HandRank::FullHouse,
    HandRank::Flush,
    HandRank::ThreeOfAKind,
    HandRank::Straight,
    HandRank::FourToStraightFlush,
    HandRank::TwoPairs,
    HandRank::HighPair,
    HandRank::ThreeToRoyalStraightFlush,
    HandRank::FourToFlush,
    HandRank::UnSuitedTJQK,
    HandRank::LowPair,
    HandRank::FourToOutsideStraight0to2HighCards,
    HandRank::ThreeToStraightFlushType1,
    HandRank::SuitedQJ,
    HandRank::FourToInsideStraight4HighCards,
    HandRank::SuitedKQorKJ,
    HandRank::SuitedAKorAQorAJ,
    HandRank::FourToInsideStraight3HighCards,
    HandRank::ThreeToStraightFlushType2,
    HandRank::UnsuitedJQK,
    HandRank::UnsuitedJQ,
    HandRank::SuitedTJ,
    HandRank::TwoUsuitedHighCardsKHighest,
    HandRank::SuitedTQ,
    HandRank::TwoUnsuitedHighCardsAHighest,
    HandRank::JOnly,
    HandRank::SuitedTK,
    HandRank::QOnly,
    HandRank::KOnly,
    HandRank::AOnly,
    HandRank::ThreeToStraightFlushType3,
    HandRank::Garbage,
};

// True for the 36 values above.
bool IsHandRank(int value);

// The enumerator's name ("ThreeToStraightFlushType1"); "None" for any other value.
std::string_view HandRankName(HandRank rank);
// The display text ("3 to Straight Flush"); "None" for any other value.
std::string_view HandRankText(HandRank rank);
// The expected return per unit bet of holding a hand of that rank; 0 for any other value.
double HandRankReturn(HandRank rank);
