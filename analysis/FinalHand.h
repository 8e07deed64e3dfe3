#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace analysis {

// Pay categories of a final five-card hand, best first. The names match the
// game's HandRank names of the same hands.
enum class FinalHand : std::uint8_t {
    RoyalStraightFlush,
    StraightFlush,
    FourOfAKind,
    FullHouse,
    Flush,
    Straight,
    ThreeOfAKind,
    TwoPairs,
    HighPair,
    Garbage,
};

inline constexpr int kFinalHandCount = 10;

inline constexpr std::array<std::string_view, kFinalHandCount> kFinalHandNames = {
    "RoyalStraightFlush", "StraightFlush", "FourOfAKind", "FullHouse", "Flush",
    "Straight",           "ThreeOfAKind",  "TwoPairs",    "HighPair",  "Garbage",
};

inline constexpr std::string_view FinalHandName(FinalHand hand) {
    return kFinalHandNames[static_cast<std::size_t>(hand)];
}

}  // namespace analysis
