#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace analysis {

namespace detail {
// Lexicographic comparison of the position lists of two masks of one size.
constexpr bool HoldListLess(unsigned a, unsigned b) {
    while (a != 0 && b != 0) {
        unsigned la = a & -a, lb = b & -b;
        if (la != lb) return la < lb;
        a ^= la;
        b ^= lb;
    }
    return a == 0 && b != 0;
}
constexpr std::array<std::uint8_t, 32> MakeHoldOrder() {
    std::array<std::uint8_t, 32> order{};
    std::size_t n = 0;
    for (int size = 0; size <= 5; ++size) {
        std::size_t first = n;
        for (unsigned mask = 0; mask < 32; ++mask) {
            if (std::popcount(mask) == size) order[n++] = static_cast<std::uint8_t>(mask);
        }
        for (std::size_t i = first; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                if (HoldListLess(order[j], order[i])) {
                    std::uint8_t t = order[i];
                    order[i] = order[j];
                    order[j] = t;
                }
            }
        }
    }
    return order;
}
inline constexpr std::array<std::uint8_t, 32> kHoldOrder = MakeHoldOrder();
constexpr std::array<std::uint8_t, 32> MakeHoldBits() {
    std::array<std::uint8_t, 32> bits{};
    for (unsigned m = 0; m < 32; ++m) bits[m] = static_cast<std::uint8_t>(std::popcount(m));
    return bits;
}
// A table: without a CPU-specific build std::popcount is a library call.
inline constexpr std::array<std::uint8_t, 32> kHoldBits = MakeHoldBits();
}  // namespace detail

// The 32 holds of a dealt hand as bit masks over the positions 0..4 (bit i =
// position i held), in the advisor's fixed option order: fewer cards first,
// then ascending position lists.
class HoldOptions {
public:
    static constexpr int kCount = 32;

    static constexpr std::array<std::uint8_t, kCount> Order() { return detail::kHoldOrder; }
    static constexpr std::uint8_t At(int option) { return detail::kHoldOrder[static_cast<std::size_t>(option)]; }
    // Cards held by a mask.
    static constexpr int Held(unsigned mask) { return detail::kHoldBits[mask & 31U]; }

    // 1081 = C(47,2) draws of a three-card hold, and so on.
    static constexpr std::int64_t Draws(int held) { return kDraws[static_cast<std::size_t>(held)]; }
    // LCM of all draw counts: C(47,5) * 5 = 7,669,695. An EV times this is an
    // integer for every hold, so holds compare exactly.
    static constexpr std::int64_t kCommonDraws = 7669695;
    static constexpr std::int64_t Scale(int held) { return kCommonDraws / Draws(held); }

private:
    static constexpr std::array<std::int64_t, 6> kDraws = {1533939, 178365, 16215, 1081, 47, 1};
};

static_assert(HoldOptions::At(0) == 0 && HoldOptions::At(1) == 1 && HoldOptions::At(6) == 0b00011 &&
              HoldOptions::At(15) == 0b11000 && HoldOptions::At(16) == 0b00111 && HoldOptions::At(31) == 31);
static_assert(HoldOptions::kCommonDraws % HoldOptions::Draws(2) == 0 &&
              HoldOptions::kCommonDraws % HoldOptions::Draws(1) == 0 &&
              HoldOptions::kCommonDraws % HoldOptions::Draws(0) == 0);

}  // namespace analysis
