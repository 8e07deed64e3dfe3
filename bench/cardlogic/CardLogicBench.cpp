/*
 * Times the card logic on five-card hands pulled from a shuffled Deck. Deals() makes a seeded pool
 * before the timed loops, which then walk it in a circle and hand each result to DoNotOptimize so
 * the call isn't removed. One benchmark instead times the dealing itself, with set-up and shuffle
 * included.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"
#include "cardlogic/MyExtentions.h"

namespace {

// A fixed pool of shuffled deals so every run measures the same hands.
std::vector<Hand> Deals(int count) {
    // Seeding here, and not once per program, makes each benchmark's pool independent of which
    // benchmarks ran before it.
    MyExtentions::ThreadSafeRandom::Seed(2024);
    Deck deck(false);
    std::vector<Hand> deals;
    deals.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        deck.Initilize();
        deck.Shuffle();
        deals.push_back(deck.PullXTopCards(5, true));
    }
    return deals;
}

void BM_GetBestHandsToHeld(benchmark::State& state) {
    const auto deals = Deals(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask 4095 fits the pool of 4096: index 4096 wraps to 0. Changing one number means
        // changing the other.
        auto advice = deals[i++ & 4095].GetBestHandsToHeld();
        benchmark::DoNotOptimize(advice.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetBestHandsToHeld);

// Every one of the 32 holds of each deal, as the table ranks a player's hold.
void BM_GetHandRankBeforeDraw(benchmark::State& state) {
    std::vector<Hand> holds;
    // The pool is a temporary, but the outer range-for keeps it alive until its loop ends, so deal
    // stays valid.
    for (const Hand& deal : Deals(256))
        for (Hand& option : deal.GetAllDrawOptionalHands()) holds.push_back(std::move(option));
    const std::size_t n = holds.size();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(holds[i].GetHandRankBeforeDraw());
        // The size comes from the options gathered above, so the index wraps by comparison and
        // needs no power of two.
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetHandRankBeforeDraw);

void BM_GetHandRankAfterDraw(benchmark::State& state) {
    const auto deals = Deals(4096);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(deals[i++ & 4095].GetHandRankAfterDraw());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetHandRankAfterDraw);

void BM_DealFiveFromShuffledDeck(benchmark::State& state) {
    Deck deck(false);
    for (auto _ : state) {
        deck.Initilize();
        deck.Shuffle();
        auto hand = deck.PullXTopCards(5, true);
        benchmark::DoNotOptimize(hand.begin());
    }
}
BENCHMARK(BM_DealFiveFromShuffledDeck);

void BM_GetAllDrawOptionalHands(benchmark::State& state) {
    const auto deals = Deals(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        auto options = deals[i++ & 4095].GetAllDrawOptionalHands();
        benchmark::DoNotOptimize(options.data());
    }
}
BENCHMARK(BM_GetAllDrawOptionalHands);

}  // namespace
