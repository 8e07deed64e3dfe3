#include "analysis/HoldEvaluator.h"

#include <bit>
#include <stdexcept>

#include "analysis/SubsetIndex.h"
#include "analysis/Unroll.h"

namespace analysis {

namespace {

template <typename Counts>
std::int64_t Dot(const Counts& counts, const std::array<std::int64_t, kFinalHandCount>& pays) {
    std::int64_t sum = 0;
    for (std::size_t c = 0; c < pays.size(); ++c) sum += static_cast<std::int64_t>(counts[c]) * pays[c];
    return sum;
}

// The subset indexes of deal.sorted; inlined, as it is the solve's inner loop.
[[gnu::always_inline]] inline void Index(HoldEvaluator::Deal& deal) {
    deal.index[0] = 0;
    // Each set is the set without its top card plus that card at the next place.
    Unroll<31>([&](auto i) {
        constexpr unsigned m = static_cast<unsigned>(i) + 1;
        constexpr unsigned top = static_cast<unsigned>(std::bit_width(m)) - 1;
        constexpr int size = std::popcount(m);
        deal.index[m] = deal.index[m ^ (1U << top)] + SubsetIndex::Binomial(deal.sorted[top], size);
    });
}

}  // namespace

HoldEvaluator::HoldEvaluator(const HandTables& tables, const PayTable& pay) : mTables(tables), mPay(pay) {
    const auto& pays = pay.Pays();
    for (std::size_t c = 0; c < pays.size(); ++c) mPay5[c] = pays[c];
    // The four-card totals are the hot lookups; keep them at 4 bytes. A
    // four-card set has 48 draws, so its total fits 32 bits.
    std::array<std::uint32_t, kFinalHandCount> pays32{};
    for (std::size_t c = 0; c < pays.size(); ++c) pays32[c] = static_cast<std::uint32_t>(pays[c]);
    static_assert(48 * PayTable::kMaxPay < (std::int64_t{1} << 32));
    mPay4.resize(SubsetIndex::Count(4));
    for (std::uint32_t i = 0; i < mPay4.size(); ++i) {
        const auto& counts = tables.Four(i);
        std::uint32_t sum = 0;
        for (std::size_t c = 0; c < kFinalHandCount; ++c) sum += counts[c] * pays32[c];
        mPay4[i] = sum;
    }
    mPay3.resize(SubsetIndex::Count(3));
    for (std::uint32_t i = 0; i < mPay3.size(); ++i) mPay3[i] = Dot(tables.Three(i), pays);
    mPay2.resize(SubsetIndex::Count(2));
    for (std::uint32_t i = 0; i < mPay2.size(); ++i) mPay2[i] = Dot(tables.Two(i), pays);
    mPay1.resize(SubsetIndex::Count(1));
    for (std::uint32_t i = 0; i < mPay1.size(); ++i) mPay1[i] = Dot(tables.One(i), pays);
    mPay0 = Dot(tables.Zero(), pays);
}

void HoldEvaluator::Prepare(const DealtCodes& cards, Deal& deal) {
    // Sort code * 8 + position with a branch-free network of nine exchanges.
    std::array<unsigned, 5> v{};
    for (std::size_t i = 0; i < 5; ++i) v[i] = static_cast<unsigned>(cards[i]) << 3 | static_cast<unsigned>(i);
    auto exchange = [&v](std::size_t i, std::size_t j) {
        unsigned lo = v[i] < v[j] ? v[i] : v[j];
        unsigned hi = v[i] < v[j] ? v[j] : v[i];
        v[i] = lo;
        v[j] = hi;
    };
    exchange(0, 1);
    exchange(3, 4);
    exchange(2, 4);
    exchange(2, 3);
    exchange(1, 4);
    exchange(0, 3);
    exchange(0, 2);
    exchange(1, 3);
    exchange(1, 2);
    std::array<std::uint8_t, 5> bitOfPosition{};
    for (std::size_t j = 0; j < 5; ++j) {
        deal.sorted[j] = static_cast<CardCodeValue>(v[j] >> 3);
        bitOfPosition[v[j] & 7U] = static_cast<std::uint8_t>(1U << j);
    }
    deal.sortedMask[0] = 0;
    Unroll<31>([&](auto i) {
        constexpr unsigned m = static_cast<unsigned>(i) + 1;
        deal.sortedMask[m] =
            static_cast<std::uint8_t>(deal.sortedMask[m & (m - 1)] | bitOfPosition[std::countr_zero(m)]);
    });
    Index(deal);
}

void HoldEvaluator::PrepareAscending(const DealtCodes& ascending, Deal& deal) {
    deal.sorted = ascending;
    Unroll<32>([&](auto i) { deal.sortedMask[i] = static_cast<std::uint8_t>(i); });
    Index(deal);
}


void HoldEvaluator::Evaluate(const DealtCodes& cards, Totals& totals) const {
    // Prepare does not check its cards, so callers that use it directly must pass a valid deal.
    if (!CardCode::IsValidDeal(cards)) throw std::invalid_argument("a deal needs five different cards");
    Deal deal;
    Prepare(cards, deal);
    Evaluate(deal, totals);
}

void HoldEvaluator::Evaluate(const Deal& deal, Totals& totals) const { Sum<false>(deal, totals); }

void HoldEvaluator::EvaluateAscending(const Deal& deal, Totals& totals) const { Sum<true>(deal, totals); }

template <bool kAscending>
void HoldEvaluator::Sum(const Deal& deal, Totals& totals) const {
    // a[sorted mask]: pay total of the five-card hands containing that subset.
    std::array<std::int64_t, 32> a;
    Unroll<32>([&](auto i) {
        constexpr unsigned m = static_cast<unsigned>(i);
        constexpr int size = std::popcount(m);
        if constexpr (size == 5) {
            a[m] = mPay5[static_cast<std::size_t>(mTables.Five(deal.index[m]))];
        } else if constexpr (size == 4) {
            a[m] = mPay4[deal.index[m]];
        } else if constexpr (size == 3) {
            a[m] = mPay3[deal.index[m]];
        } else if constexpr (size == 2) {
            a[m] = mPay2[deal.index[m]];
        } else if constexpr (size == 1) {
            a[m] = mPay1[deal.index[m]];
        } else {
            a[m] = mPay0;
        }
    });
    // Inclusion-exclusion over the supersets: afterwards a[h] counts only the
    // hands that contain h and none of the other dealt cards.
    // Written out whole (80 subtractions), so no loop control is left.
    Unroll<5>([&](auto b) {
        constexpr unsigned bit = 1U << b;
        Unroll<16>([&](auto k) {
            constexpr unsigned m = (static_cast<unsigned>(k) & ~(bit - 1)) << 1 | (static_cast<unsigned>(k) & (bit - 1));
            a[m] -= a[m | bit];
        });
    });
    Unroll<32>([&](auto i) {
        constexpr unsigned m = static_cast<unsigned>(i);
        // Dealt in ascending order, a position mask is its sorted mask.
        totals[m] = a[kAscending ? m : deal.sortedMask[m]] * HoldOptions::Scale(std::popcount(m));
    });
}

void HoldEvaluator::FinalHands(const Deal& deal, std::uint8_t positionMask,
                               std::array<std::int64_t, kFinalHandCount>& counts) const {
    counts.fill(0);
    unsigned hold = deal.sortedMask[positionMask];
    unsigned rest = 31U & ~hold;
    // Every superset of the hold within the dealt hand, signed by the number of
    // discards it adds.
    for (unsigned extra = rest;; extra = (extra - 1) & rest) {
        // The step (extra - 1) & rest visits the subsets of rest in descending order: for rest =
        // 10 they are 10, 8, 2 and 0.
        unsigned m = hold | extra;
        // For a hold of four, the 48 hands containing it less the dealt hand itself leave the 47
        // real draws.
        std::int64_t sign = (HoldOptions::Held(extra) & 1) != 0 ? -1 : 1;
        mTables.AddCounts(HoldOptions::Held(m), deal.index[m], sign, counts);
        // The hold itself has to be counted before stopping, and stepping on from 0 would wrap
        // around to rest and never end.
        if (extra == 0) break;
    }
}

}  // namespace analysis
