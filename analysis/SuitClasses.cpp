#include "analysis/SuitClasses.h"

#include <array>
#include <bit>

#include "analysis/SubsetIndex.h"

namespace analysis {

namespace {

// Suits that nothing so far tells apart form one group. The groups are runs
// of suits in suit order, described by the cuts between neighbours (bit i:
// a cut between suits i and i+1). At each rank only how many suits each group
// gives matters (its lowest ones are taken); the actual choices multiply the
// weight.
struct Choice {
    std::uint8_t suits;   // suits taken at this rank
    std::uint8_t count;   // how many
    std::uint8_t cuts;    // groups after this rank
    std::uint8_t weight;  // ways to pick them
};

struct Choices {
    std::array<std::array<Choice, 15>, 8> of{};
    std::array<int, 8> count{};
};

constexpr Choices MakeChoices() {
    Choices c{};
    for (unsigned cuts = 0; cuts < 8; ++cuts) {
        for (unsigned suits = 1; suits < 16; ++suits) {
            bool lowest = true;
            unsigned weight = 1;
            unsigned newCuts = cuts;
            unsigned start = 0;
            for (unsigned s = 0; s < 4; ++s) {
                if (s < 3 && (cuts >> s & 1U) == 0) continue;
                // Group of suits start..s.
                unsigned size = s - start + 1, taken = 0;
                bool gap = false;
                for (unsigned t = start; t <= s; ++t) {
                    if ((suits >> t & 1U) != 0) {
                        if (gap) lowest = false;
                        ++taken;
                    } else {
                        gap = true;
                    }
                }
                if (taken > 0 && taken < size) newCuts |= 1U << (start + taken - 1);
                weight *= SubsetIndex::Binomial(static_cast<int>(size), static_cast<int>(taken));
                start = s + 1;
            }
            if (!lowest) continue;
            c.of[cuts][static_cast<std::size_t>(c.count[cuts]++)] =
                Choice{static_cast<std::uint8_t>(suits), static_cast<std::uint8_t>(std::popcount(suits)),
                       static_cast<std::uint8_t>(newCuts), static_cast<std::uint8_t>(weight)};
        }
    }
    return c;
}
constexpr Choices kChoices = MakeChoices();

class Walker {
public:
    Walker(std::vector<SuitClasses::Class>& out, int top, int second) : mOut(out), mTop(top), mSecond(second) {}

    void Rank(int rank, int left, unsigned cuts, std::uint32_t weight, int depth) {
        if (left == 0) {
            SuitClasses::Class c{};
            // Ranks were walked downwards and suits pushed downwards: reversed, the
            // cards ascend.
            for (std::size_t i = 0; i < 5; ++i) c.cards[i] = mCards[4 - i];
            c.weight = weight;
            mOut.push_back(c);
            return;
        }
        if (depth < 2) {
            int r = depth == 0 ? mTop : mSecond;
            if (r <= rank && left <= 4 * (r + 1)) Take(r, left, cuts, weight, depth);
            return;
        }
        for (int r = rank; r >= 0 && left <= 4 * (r + 1); --r) Take(r, left, cuts, weight, depth);
    }

private:
    void Take(int rank, int left, unsigned cuts, std::uint32_t weight, int depth) {
        const auto& choices = kChoices.of[cuts];
        for (int i = 0; i < kChoices.count[cuts]; ++i) {
            const Choice& choice = choices[static_cast<std::size_t>(i)];
            if (choice.count > left) continue;
            int saved = mCount;
            for (int s = 3; s >= 0; --s) {
                if ((choice.suits >> s & 1U) != 0) mCards[static_cast<std::size_t>(mCount++)] = CardCode::Make(rank, s);
            }
            Rank(rank - 1, left - choice.count, choice.cuts, weight * choice.weight, depth + 1);
            mCount = saved;
        }
    }

    std::vector<SuitClasses::Class>& mOut;
    int mTop;
    int mSecond;
    std::array<CardCodeValue, 5> mCards{};
    int mCount = 0;
};

}  // namespace

void SuitClasses::EnumerateChunk(int chunk, std::vector<Class>& out) {
    // Chunk 0 is (A, K), then (A, Q), ..., (A, 2), (K, Q), ...
    int top = 12;
    int index = chunk;
    while (index >= top) {
        index -= top;
        --top;
    }
    int second = top - 1 - index;
    Walker(out, top, second).Rank(12, 5, 0, 1, 0);
}

std::vector<SuitClasses::Class> SuitClasses::Enumerate() {
    std::vector<Class> out;
    out.reserve(134459);
    for (int chunk = 0; chunk < kChunks; ++chunk) EnumerateChunk(chunk, out);
    return out;
}

}  // namespace analysis
