#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/FinalHand.h"

namespace analysis {

// Whole-unit pays of a Jacks or Better table, per unit bet, indexed by
// FinalHand. Garbage always pays 0.
class PayTable {
public:
    // Keeps whole-game sums (2,598,960 deals times the common draw weight)
    // inside 64 bits.
    static constexpr std::int64_t kMaxPay = 100000;

    // The game's own 9/6 table: 800, 50, 25, 9, 6, 4, 3, 2, 1.
    PayTable();
    explicit PayTable(const std::array<std::int64_t, kFinalHandCount - 1>& pays);

    // "R,SF,4K,FH,FL,ST,3K,2P,JB", e.g. "800,50,25,8,5,4,3,2,1". On failure
    // returns false and puts a message naming the bad token in error.
    static bool Parse(std::string_view text, PayTable& table, std::string& error);

    std::int64_t Pay(FinalHand hand) const { return mPays[static_cast<std::size_t>(hand)]; }
    const std::array<std::int64_t, kFinalHandCount>& Pays() const { return mPays; }

    // "800,50,25,9,6,4,3,2,1"
    std::string ToString() const;

    bool operator==(const PayTable&) const = default;

private:
    std::array<std::int64_t, kFinalHandCount> mPays{};
};

}  // namespace analysis
