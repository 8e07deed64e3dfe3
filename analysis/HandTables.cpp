/*
 * Classifies all five-card hands and counts, for each smaller set of cards, the hands of each
 * category that contain it. Sets are addressed by colex index, the sum of Binomial(card, place)
 * over the ascending cards with places from 1. The constructor fills the five- and four-card
 * tables together, then derives three, two, one and zero cards in turn, each from the level above,
 * so the order of the steps is fixed. The tables lie in one block, either owned or only viewed,
 * and Point sets the pointers into it.
 */
#include "analysis/HandTables.h"

#include <cstring>

#include "analysis/Parallel.h"
#include "analysis/SubsetIndex.h"

namespace analysis {

namespace {

using B = SubsetIndex;

// Moves s (ascending, size k, all below top) to the colex-next set; false
// after the last one.
bool NextSubset(std::array<std::uint8_t, 6>& s, int k, int top) {
    // Finds the lowest card that can go up by one without meeting the next, then resets the cards
    // below it to 0, 1, 2 and so on. With k = 2 and top 5, {0,2} becomes {1,2}, and that becomes
    // {0,3}. With k = 0 it returns false at once.
    for (int j = 0; j < k && j < 5; ++j) {
        int limit = j + 1 < k ? s[static_cast<std::size_t>(j + 1)] : top;
        if (s[static_cast<std::size_t>(j)] + 1 < limit) {
            ++s[static_cast<std::size_t>(j)];
            for (int i = 0; i < j; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// Calls visit(index) for the index of every (k+1)-card set made of the
// ascending k-card set s plus one more card x.
template <typename Visit>
void ForEachExtension(const std::uint8_t* s, int k, Visit&& visit) {
    // lo[t] is the index share of the first t cards in their own places; hi[t] is that of the
    // others moved up one place to make room for x. For s = {3,7} and x = 5, t is 1 and the index
    // is 3 + 10 + 35 = 48.
    std::uint32_t lo[6] = {};
    std::uint32_t hi[6] = {};
    for (int t = 0; t < k; ++t) lo[t + 1] = lo[t] + B::Binomial(s[t], t + 1);
    for (int t = k - 1; t >= 0; --t) hi[t] = hi[t + 1] + B::Binomial(s[t], t + 2);
    int from = 0;
    for (int t = 0; t <= k; ++t) {
        int to = t < k ? s[t] : 52;
        std::uint32_t base = lo[t] + hi[t];
        for (int x = from; x < to; ++x) visit(base + B::Binomial(x, t + 1));
        // Skips the card of s itself, so 52 - k sets are visited and none holds a card twice.
        from = to + 1;
    }
}

// Fills dst[index of S] for every k-card set S by visiting its sets in blocks
// of equal top card, on several threads.
template <typename Fill>
void ForEachSet(unsigned threads, int k, Fill&& fill) {
    // The empty set has no top card to split by; its one index is 0 and fill gets a null pointer.
    if (k == 0) {
        fill(std::uint32_t{0}, static_cast<const std::uint8_t*>(nullptr));
        return;
    }
    // Top cards with the largest blocks first, for balance.
    int tops = 52 - (k - 1);
    ParallelFor(threads, tops, [&](int i) {
        int top = 51 - i;
        std::array<std::uint8_t, 6> s{};
        for (int j = 0; j + 1 < k; ++j) s[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j);
        s[static_cast<std::size_t>(k - 1)] = static_cast<std::uint8_t>(top);
        // The block's first set is 0, 1, ... plus top, whose low cards add nothing to the index.
        // For k = 3 and top 10 the block runs from 120 to 164. Blocks do not overlap, so threads
        // never fill the same entry, and index++ is right only while NextSubset keeps colex order.
        std::uint32_t index = B::Binomial(top, k);
        do {
            fill(index++, static_cast<const std::uint8_t*>(s.data()));
        } while (NextSubset(s, k - 1, top));
    });
}

template <typename Dst, typename Src>
void Lift(unsigned threads, int k, Dst* dst, const Src* src) {
    // A hand containing the k-card set is counted once for each of its other 5 - k cards, so the
    // division is exact: for k = 2, each hand turns up under three three-card sets.
    std::uint32_t divisor = static_cast<std::uint32_t>(5 - k);
    ForEachSet(threads, k, [&](std::uint32_t index, const std::uint8_t* s) {
        std::array<std::uint32_t, kFinalHandCount> sum{};
        ForEachExtension(s, k, [&](std::uint32_t up) {
            const auto& counts = src[up];
            for (int c = 0; c < kFinalHandCount; ++c)
                sum[static_cast<std::size_t>(c)] += counts[static_cast<std::size_t>(c)];
        });
        auto& out = dst[index];
        for (int c = 0; c < kFinalHandCount; ++c) {
            out[static_cast<std::size_t>(c)] =
                static_cast<typename Dst::value_type>(sum[static_cast<std::size_t>(c)] / divisor);
        }
    });
}

// Lift from the four-card counts, the big one: ten one-byte counts are
// summed eight and two at a time as 16-bit lanes of 64-bit words (at most
// 49 * 48 = 2352 per lane).
void LiftThree(unsigned threads, HandTables::Counts<std::uint16_t>* dst, const HandTables::Counts<std::uint8_t>* src) {
    constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFULL;
    ForEachSet(threads, 3, [&](std::uint32_t index, const std::uint8_t* s) {
        std::uint64_t even = 0, odd = 0, tail = 0;
        ForEachExtension(s, 3, [&](std::uint32_t up) {
            const std::uint8_t* counts = src[up].data();
            std::uint64_t head = 0;
            std::uint16_t last = 0;
            std::memcpy(&head, counts, sizeof head);
            std::memcpy(&last, counts + 8, sizeof last);
            // Bytes 0, 2, 4, 6 go to even and 1, 3, 5, 7 to odd, each with a spare byte above it
            // for the sum to grow into. The lane order relies on little-endian loads.
            even += head & kEven;
            odd += (head >> 8) & kEven;
            tail += (last & 0xFFU) | static_cast<std::uint64_t>(last & 0xFF00U) << 8;
        });
        auto& out = dst[index];
        for (std::size_t lane = 0; lane < 4; ++lane) {
            // Halved because each hand is reached through both of its cards outside the three-card
            // set.
            out[2 * lane] = static_cast<std::uint16_t>((even >> (16 * lane) & 0xFFFFU) / 2);
            out[2 * lane + 1] = static_cast<std::uint16_t>((odd >> (16 * lane) & 0xFFFFU) / 2);
        }
        out[8] = static_cast<std::uint16_t>((tail & 0xFFFFU) / 2);
        out[9] = static_cast<std::uint16_t>((tail >> 16 & 0xFFFFU) / 2);
    });
}

}  // namespace

// Counts equal neighbours in rank, which works only on ascending cards: none leaves straights and
// flushes, one is a pair, two is two pairs or trips, three is a full house or four of a kind.
FinalHand HandTables::Classify(const std::uint8_t* c) {
    int r0 = c[0] >> 2, r1 = c[1] >> 2, r2 = c[2] >> 2, r3 = c[3] >> 2, r4 = c[4] >> 2;
    int pairs = (r0 == r1) + (r1 == r2) + (r2 == r3) + (r3 == r4);
    if (pairs == 0) {
        bool flush = ((c[0] ^ c[1]) & 3) == 0 && ((c[0] ^ c[2]) & 3) == 0 && ((c[0] ^ c[3]) & 3) == 0 &&
                     ((c[0] ^ c[4]) & 3) == 0;
        // With no pair, a span of 4 means five ranks in a row. The other case is the ace-low
        // straight: an ace on top and a five next force the ranks 0, 1, 2, 3, 12.
        bool straight = r4 - r0 == 4 || (r4 == 12 && r3 == 3);
        if (straight && flush) return r0 == 8 ? FinalHand::RoyalStraightFlush : FinalHand::StraightFlush;
        if (flush) return FinalHand::Flush;
        if (straight) return FinalHand::Straight;
        return FinalHand::Garbage;
    }
    if (pairs == 1) {
        int paired = r0 == r1 ? r0 : r1 == r2 ? r1 : r2 == r3 ? r2 : r3;
        return paired >= 9 ? FinalHand::HighPair : FinalHand::Garbage;  // 9 is the jack
    }
    if (pairs == 2) {
        bool trips = r0 == r2 || r1 == r3 || r2 == r4;
        return trips ? FinalHand::ThreeOfAKind : FinalHand::TwoPairs;
    }
    return r0 == r3 || r1 == r4 ? FinalHand::FourOfAKind : FinalHand::FullHouse;
}

// The offsets are aligned relative to the block's start, so the block itself must be aligned for
// 32-bit counts.
void HandTables::Point(std::uint8_t* block) {
    mBlock = block;
    mFive = block + kFiveAt;
    mFour = reinterpret_cast<Counts<std::uint8_t>*>(block + kFourAt);
    mThree = reinterpret_cast<Counts<std::uint16_t>*>(block + kThreeAt);
    mTwo = reinterpret_cast<Counts<std::uint16_t>*>(block + kTwoAt);
    mOne = reinterpret_cast<Counts<std::uint32_t>*>(block + kOneAt);
    mZeroCounts = reinterpret_cast<Counts<std::uint32_t>*>(block + kZeroAt);
}

// mOwned stays empty, so destroying a view does not free the block.
HandTables::HandTables(Viewed, const std::uint8_t* block) {
    // Only read through the const accessors.
    Point(const_cast<std::uint8_t*>(block));
}

std::unique_ptr<HandTables> HandTables::View(const std::uint8_t* block) {
    return std::unique_ptr<HandTables>(new HandTables(Viewed{}, block));
}

// The block has to start zeroed, because the four-card counts are built by increments.
HandTables::HandTables(unsigned threads) : mOwned(new std::uint8_t[kBytes]()) {
    Point(mOwned.get());
    // Hands by top card e. Each hand's category goes to the hand and to its
    // four-card subsets that keep e; as a (the lowest card) runs, each of those
    // subsets moves by one index, so every write streams.
    ParallelFor(threads, 48, [&](int i) {
        const int e = 51 - i;
        const std::uint32_t e4 = B::Binomial(e, 4), e5 = B::Binomial(e, 5);
        const int re = e >> 2;
        for (int d = 3; d < e; ++d) {
            const int rd = d >> 2;
            const std::uint32_t d3 = B::Binomial(d, 3), d4 = B::Binomial(d, 4);
            for (int c = 2; c < d; ++c) {
                const int rc = c >> 2;
                const std::uint32_t c2 = B::Binomial(c, 2), c3 = B::Binomial(c, 3);
                for (int b = 1; b < c; ++b) {
                    const int rb = b >> 2;
                    const std::uint32_t b2 = B::Binomial(b, 2);
                    // What b, c, d and e settle is worked out once here, leaving the inner loop to
                    // add only the effect of a.
                    const int pairs4 = (rb == rc) + (rc == rd) + (rd == re);
                    const bool flush4 = ((b ^ c) & 3) == 0 && ((b ^ d) & 3) == 0 && ((b ^ e) & 3) == 0;
                    // Read only when these four cards hold the hand's single pair, so the last
                    // case needs no test.
                    const int paired4 = rb == rc ? rb : rc == rd ? rc : rd;
                    const bool trips4 = rb == rd || rc == re;
                    const bool quads4 = rb == re;
                    const bool wheel = re == 12 && rd == 3;
                    // Card a in first place adds just a to the index, so these four pointers are
                    // indexed by a directly.
                    std::uint8_t* five = &mFive[e5 + d4 + c3 + b2];
                    auto* noB = &mFour[e4 + d3 + c2];
                    auto* noC = &mFour[e4 + d3 + b2];
                    auto* noD = &mFour[e4 + c3 + b2];
                    // The subset without a is the same entry for the whole run of a, so its counts
                    // are gathered here and added once afterwards.
                    Counts<std::uint8_t> noA{};
                    for (int a = 0; a < b; ++a) {
                        const int ra = a >> 2;
                        const int pairs = pairs4 + (ra == rb);
                        FinalHand hand;
                        if (pairs == 0) {
                            bool flush = flush4 && ((a ^ b) & 3) == 0;
                            bool straight = re - ra == 4 || wheel;
                            hand = straight && flush
                                       ? (ra == 8 ? FinalHand::RoyalStraightFlush : FinalHand::StraightFlush)
                                   : flush    ? FinalHand::Flush
                                   : straight ? FinalHand::Straight
                                              : FinalHand::Garbage;
                        } else if (pairs == 1) {
                            hand =
                                (ra == rb ? ra : paired4) >= 9 ? FinalHand::HighPair : FinalHand::Garbage;  // 9: jack
                        } else if (pairs == 2) {
                            hand = ra == rc || trips4 ? FinalHand::ThreeOfAKind : FinalHand::TwoPairs;
                        } else {
                            hand = ra == rd || quads4 ? FinalHand::FourOfAKind : FinalHand::FullHouse;
                        }
                        const auto k = static_cast<std::size_t>(hand);
                        five[a] = static_cast<std::uint8_t>(k);
                        ++noA[k];
                        ++noB[a][k];
                        ++noC[a][k];
                        ++noD[a][k];
                    }
                    auto& sub = mFour[e4 + d3 + c2 + b];
                    // Added, not assigned: the same entry also gets counts through noB, noC and
                    // noD from hands in which b is the lowest card.
                    for (std::size_t k = 0; k < noA.size(); ++k) sub[k] = static_cast<std::uint8_t>(sub[k] + noA[k]);
                }
            }
        }
    });
    // The hands whose top card lies above a four-card subset: that subset plus
    // each higher card x, a stream through the block of hands topped by x.
    ParallelFor(threads, 49, [&](int i) {
        const int d = 51 - i;
        const std::uint32_t first = B::Binomial(d, 4), last = B::Binomial(d + 1, 4);
        for (int x = d + 1; x < 52; ++x) {
            // Adding x on top leaves the lower four cards in their places, so the hand's index is
            // Binomial(x, 5) plus the subset's own index s. This reads mFive, so the first pass
            // must be complete. A subset topped by card 10 got 7 hands there and gets 41 here, 48
            // in all, which fits a byte.
            const std::uint8_t* five = &mFive[B::Binomial(x, 5)];
            for (std::uint32_t s = first; s < last; ++s) ++mFour[s][five[s]];
        }
    });
    LiftThree(threads, mThree, mFour);
    Lift(threads, 2, mTwo, mThree);
    Lift(threads, 1, mOne, mTwo);
    std::array<std::uint32_t, kFinalHandCount> sum{};
    for (std::uint32_t i = 0; i < B::Count(1); ++i) {
        for (std::size_t c = 0; c < sum.size(); ++c) sum[c] += mOne[i][c];
    }
    // Each hand was counted once for each of its five cards. The sums total 5 * 2,598,960 =
    // 12,994,800, well within 32 bits.
    for (std::size_t c = 0; c < sum.size(); ++c) (*mZeroCounts)[c] = sum[c] / 5;
}

void HandTables::AddCounts(int k, std::uint32_t index, std::int64_t sign,
                           std::array<std::int64_t, kFinalHandCount>& out) const {
    // Generic because the tables use 8-, 16- and 32-bit counts; each is widened to signed 64 bits
    // first, so a negative sign subtracts properly. out is added to, so the caller clears it.
    auto add = [&](const auto& counts) {
        for (std::size_t c = 0; c < out.size(); ++c) out[c] += sign * static_cast<std::int64_t>(counts[c]);
    };
    switch (k) {
        case 5: out[mFive[index]] += sign; break;
        case 4: add(mFour[index]); break;
        case 3: add(mThree[index]); break;
        case 2: add(mTwo[index]); break;
        case 1: add(mOne[index]); break;
        // Meant for k = 0, where there is one set and the index is not used.
        default: add(*mZeroCounts); break;
    }
}

}  // namespace analysis
