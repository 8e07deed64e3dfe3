#pragma once

#include <array>
#include <cstdint>

namespace analysis {

namespace detail {
using BinomialRow = std::array<std::uint32_t, 7>;
constexpr std::array<BinomialRow, 53> MakeBinomials() {
    std::array<BinomialRow, 53> t{};
    for (std::size_t n = 0; n <= 52; ++n) {
        t[n][0] = 1;
        for (std::size_t k = 1; k <= 6; ++k) t[n][k] = n == 0 ? 0 : t[n - 1][k - 1] + t[n - 1][k];
    }
    return t;
}
inline constexpr std::array<BinomialRow, 53> kBinomials = MakeBinomials();
}  // namespace detail

// Colex rank of a set of card codes: for ascending c0 < c1 < ... the index is
// C(c0,1) + C(c1,2) + ...; the sets of each size fill 0..C(52,k)-1 with no gaps,
// and the sets whose top card is t form one contiguous block.
class SubsetIndex {
public:
    // Binomial(n, k) for n 0..52, k 0..6.
    static constexpr std::uint32_t Binomial(int n, int k) {
        return detail::kBinomials[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)];
    }

    // Number of sets of size k: C(52, k).
    static constexpr std::uint32_t Count(int k) { return Binomial(52, k); }

    // Index of an ascending set of k codes.
    static constexpr std::uint32_t Of(const std::uint8_t* ascending, int k) {
        std::uint32_t index = 0;
        for (int j = 0; j < k; ++j) index += Binomial(ascending[j], j + 1);
        return index;
    }
};

static_assert(SubsetIndex::Count(5) == 2598960 && SubsetIndex::Count(4) == 270725);

}  // namespace analysis
