/*
 * Scores all 32 holds of each suit class and adds up the best and the advised results, weighted by
 * the deals the class stands for. Chunks are shared out among workers, each adding to its own
 * report and tally, and the parts are merged on the calling thread at the end. The advice bytes
 * carry no class names, so they are read in step with the enumeration.
 */
#include "analysis/GameSolver.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/FinalHandTally.h"
#include "analysis/Parallel.h"
#include "analysis/SuitClasses.h"
#include "analysis/Unroll.h"

namespace analysis {

GameReport GameSolver::Solve(const HoldEvaluator& evaluator, const ClassAdvice& classAdvice, unsigned threads) {
    // One partial report and tally per thread, each on cache lines of its own;
    // integer sums do not depend on how the chunks fell.
    struct alignas(64) Part {
        explicit Part(const HandTables& tables) : tally(tables) {}
        GameReport report;
        FinalHandTally tally;
    };
    const unsigned workers = WorkerCount(threads, SuitClasses::kChunks);
    // Indexed by worker number, so it needs the same thread and chunk counts as the
    // ParallelForWorkers call below.
    std::vector<Part> parts(workers, Part(evaluator.Tables()));
    ParallelForWorkers(threads, SuitClasses::kChunks, [&](int chunk, unsigned worker) {
        std::vector<SuitClasses::Class> classes;
        classes.reserve(16384);
        SuitClasses::EnumerateChunk(chunk, classes);
        GameReport part;
        FinalHandTally& tally = parts[worker].tally;
        const std::uint8_t* advised = classAdvice.Chunk(chunk);
        HoldEvaluator::Deal deal;
        HoldEvaluator::Totals totals;
        for (const SuitClasses::Class& c : classes) {
            // Needs the class's cards in ascending order; position masks and sorted masks are then
            // the same, so an advice byte indexes totals directly.
            HoldEvaluator::PrepareAscending(c.cards, deal);
            evaluator.EvaluateAscending(deal, totals);
            // A tree of maxima: short chains and no loop.
            std::array<std::int64_t, 16> half;
            Unroll<16>([&](auto i) { half[i] = std::max(totals[i], totals[i + 16]); });
            Unroll<8>([&](auto i) { half[i] = std::max(half[i], half[i + 8]); });
            Unroll<4>([&](auto i) { half[i] = std::max(half[i], half[i + 4]); });
            const std::int64_t best = std::max(std::max(half[0], half[2]), std::max(half[1], half[3]));
            // The first best hold in option order, and how many there are.
            unsigned bestOption = HoldOptions::kCount;
            int ties = 0;
            // Runs from the last option to the first, so the earliest best one is written last:
            // with ties at options 3 and 7, 7 is set first and 3 replaces it.
            Unroll<HoldOptions::kCount>([&](auto i) {
                constexpr int option = HoldOptions::kCount - 1 - static_cast<int>(i);
                const bool isBest = totals[HoldOptions::At(option)] == best;
                bestOption = isBest ? static_cast<unsigned>(option) : bestOption;
                ties += isBest ? 1 : 0;
            });
            const std::uint8_t bestMask = HoldOptions::At(static_cast<int>(bestOption));
            const std::int64_t w = c.weight;
            part.optimalTotal += best * w;
            if (ties > 1) part.tiedDeals += w;
            const std::uint8_t advice = *advised++;
            part.adviceTotal += totals[advice] * w;
            // Compares totals, not masks, so advice that ties with the chosen best hold counts as
            // right.
            if (totals[advice] == best) part.adviceBestDeals += w;
            // The scale evens out the number of draws: holding four cards leaves 47 draws, each
            // counted 163,185 times, which makes 7,669,695.
            tally.Add(deal, bestMask, HoldOptions::Scale(HoldOptions::Held(bestMask)) * w);
        }
        // A worker may run several chunks, so its report is added to, not set.
        GameReport& sum = parts[worker].report;
        sum.classes += static_cast<std::int64_t>(classes.size());
        sum.optimalTotal += part.optimalTotal;
        sum.adviceTotal += part.adviceTotal;
        sum.adviceBestDeals += part.adviceBestDeals;
        sum.tiedDeals += part.tiedDeals;
    });
    GameReport report;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const GameReport& part = parts[i].report;
        report.classes += part.classes;
        report.optimalTotal += part.optimalTotal;
        report.adviceTotal += part.adviceTotal;
        report.adviceBestDeals += part.adviceBestDeals;
        report.tiedDeals += part.tiedDeals;
        // Part 0 receives the others; merging it into itself would count its hands twice.
        if (i > 0) parts[0].tally.Merge(parts[i].tally);
    }
    // Must follow the merges, or the other workers' hands would be left out.
    report.finalHands = parts[0].tally.Counts();
    return report;
}

}  // namespace analysis
