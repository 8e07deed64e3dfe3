#pragma once
// The Jacks or Better pay tables a player may practise on, named by their
// full-house and flush pays ("9/6" is the game's own and every timed game's).

#include <array>
#include <string_view>

#include "cardlogic/HandRank.h"

struct JacksPayTable {
    std::string_view name;
    // Per unit bet: royal flush, straight flush, four of a kind, full house,
    // flush, straight, three of a kind, two pairs, jacks or better.
    std::array<int, 9> pays;

    // The multiplier of a final hand's rank; 0 for ranks that do not pay.
    int Multiplier(HandRank rank) const;
    // Coins for a final hand at this bet.
    double Win(HandRank rank, double bet) const;
    // "800,50,25,8,5,4,3,2,1", as the analyzer's --pay takes it.
    std::string_view PayText() const;
};

namespace PayTables {
inline constexpr std::string_view kDefault = "9/6";
inline constexpr std::array<JacksPayTable, 6> kAll = {{
    {"9/6", {800, 50, 25, 9, 6, 4, 3, 2, 1}},
    {"9/5", {800, 50, 25, 9, 5, 4, 3, 2, 1}},
    {"8/6", {800, 50, 25, 8, 6, 4, 3, 2, 1}},
    {"8/5", {800, 50, 25, 8, 5, 4, 3, 2, 1}},
    {"7/5", {800, 50, 25, 7, 5, 4, 3, 2, 1}},
    {"6/5", {800, 50, 25, 6, 5, 4, 3, 2, 1}},
}};
// The table of that name; the game's own 9/6 for any other name.
const JacksPayTable& ByName(std::string_view name);
bool IsKnown(std::string_view name);
}  // namespace PayTables
