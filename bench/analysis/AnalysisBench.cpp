#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analysis/GameSolver.h"
#include "analysis/HandTables.h"
#include "analysis/HoldEvaluator.h"
#include "analysis/StrategyAdvisor.h"
#include "analysis/SuitClasses.h"

namespace {

using namespace analysis;

// The static is built on the first call and reused by later ones, so a benchmark that calls this
// before its loop keeps the build out of its time.
const HandTables& Tables() {
    static const HandTables tables(1);
    return tables;
}

// The fixed seed gives the same deals on each call, so runs stay comparable.
std::vector<DealtCodes> RandomDeals(std::size_t count) {
    std::mt19937 rng(12345);
    std::vector<DealtCodes> deals(count);
    for (auto& deal : deals) {
        std::array<CardCodeValue, 52> deck{};
        for (int i = 0; i < 52; ++i) deck[static_cast<std::size_t>(i)] = static_cast<CardCodeValue>(i);
        for (std::size_t i = 0; i < 5; ++i) {
            // A partial Fisher-Yates shuffle: step i picks from positions i to 51, so a card
            // already dealt in 0 to i-1 can't come up again and the five codes are distinct.
            std::uniform_int_distribution<std::size_t> pick(i, 51);
            std::swap(deck[i], deck[pick(rng)]);
            deal[i] = deck[i];
        }
    }
    return deals;
}

// Building the pay-table independent tables.
void BM_BuildTables(benchmark::State& state) {
    for (auto _ : state) {
        HandTables tables(static_cast<unsigned>(state.range(0)));
        benchmark::DoNotOptimize(tables.Zero());
    }
}
// Wall time is used because the calling thread's CPU time would leave out work done on other
// threads.
BENCHMARK(BM_BuildTables)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pay totals of one pay table.
void BM_PayTotals(benchmark::State& state) {
    for (auto _ : state) {
        HoldEvaluator evaluator(Tables(), PayTable());
        benchmark::DoNotOptimize(evaluator.Pay());
    }
}
BENCHMARK(BM_PayTotals)->Unit(benchmark::kMillisecond);

void BM_AdvisorTable(benchmark::State& state) {
    for (auto _ : state) {
        StrategyAdvisor advisor;
        benchmark::DoNotOptimize(advisor);
    }
}
BENCHMARK(BM_AdvisorTable)->Unit(benchmark::kMicrosecond);

void BM_SuitClasses(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SuitClasses::Enumerate());
}
BENCHMARK(BM_SuitClasses)->Unit(benchmark::kMillisecond);

// The 32 EVs of one dealt hand, tables built: random deals, so the lookups
// miss the caches as they would for hands typed in one by one.
void BM_EvaluateDeal(benchmark::State& state) {
    HoldEvaluator evaluator(Tables(), PayTable());
    auto deals = RandomDeals(1 << 16);
    HoldEvaluator::Totals totals;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask replaces a modulo and needs a power-of-two pool: with 65536 deals, i = 65536 &
        // 65535 gives 0 and starts over.
        evaluator.Evaluate(deals[i++ & (deals.size() - 1)], totals);
        benchmark::DoNotOptimize(totals);
    }
}
BENCHMARK(BM_EvaluateDeal);

void BM_AdviceDeal(benchmark::State& state) {
    StrategyAdvisor advisor;
    auto deals = RandomDeals(1 << 16);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(advisor.Advice(deals[i++ & (deals.size() - 1)]));
}
BENCHMARK(BM_AdviceDeal);

// The whole game with nothing cached: the tables and the advice built.
void BM_WholeGame(benchmark::State& state) {
    unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        HandTables tables(threads);
        HoldEvaluator evaluator(tables, PayTable());
        StrategyAdvisor advisor;
        analysis::ClassAdvice advice(advisor);
        GameReport report = GameSolver::Solve(evaluator, advice, threads);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_WholeGame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The solve alone, the tables and the advice built.
void BM_SolveOnly(benchmark::State& state) {
    HoldEvaluator evaluator(Tables(), PayTable());
    StrategyAdvisor advisor;
    analysis::ClassAdvice advice(advisor);
    unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GameSolver::Solve(evaluator, advice, threads));
}
BENCHMARK(BM_SolveOnly)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {
void BM_PrepareDeal(benchmark::State& state) {
    auto deals = RandomDeals(1 << 16);
    HoldEvaluator::Deal deal;
    std::size_t i = 0;
    for (auto _ : state) {
        HoldEvaluator::Prepare(deals[i++ & (deals.size() - 1)], deal);
        benchmark::DoNotOptimize(deal);
    }
}
BENCHMARK(BM_PrepareDeal);
}  // namespace
