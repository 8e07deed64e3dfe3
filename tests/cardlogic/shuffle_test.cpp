/*
 * Tests the shuffle algorithm apart from its source of randomness, and then the random source
 * itself. ScriptedRng stands in for the generator, so a test can dictate each draw and see which
 * bounds were requested. Later tests use the real per-thread generator, where seeding must make a
 * deal repeatable without touching other threads. The last one checks the range and evenness of
 * Random.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "cardlogic/Deck.h"
#include "cardlogic/MyExtentions.h"

namespace {

// Records every bound asked for and answers from a script.
struct ScriptedRng {
    std::vector<int> answers;
    std::vector<int> bounds;
    int Next(int n) {
        // The bound is stored first because the answer index comes from the list's size: the first
        // call reads answer 0, and the script starts over when it runs out. An empty script
        // answers 0.
        bounds.push_back(n);
        return answers.empty() ? 0 : answers[(bounds.size() - 1) % answers.size()];
    }
};

std::vector<int> DeckOrders(const Deck& deck) {
    std::vector<int> orders;
    for (const auto& c : deck.InDeck()) orders.push_back(c->CardOrder());
    return orders;
}

}  // namespace

TEST(Shuffle, ShortListsDrawNothing) {
    // With zero or one element there is nothing to choose, so the generator must not be called at
    // all and its sequence does not advance.
    for (std::size_t size : {0u, 1u}) {
        std::vector<int> list(size, 7);
        ScriptedRng rng;
        MyExtentions::Shuffle(list, rng);
        EXPECT_TRUE(rng.bounds.empty());
        EXPECT_EQ(list, std::vector<int>(size, 7));
    }
}

TEST(Shuffle, TwoElementsDrawOnceAndSwapOnZero) {
    struct Row {
        int answer;
        std::vector<int> expected;
    };
    // The draw picks the partner of the last element. Answer 0 swaps positions 0 and 1, while
    // answer 1 swaps the last element with itself and leaves the list as it was.
    for (const Row& r : {Row{0, {2, 1}}, Row{1, {1, 2}}}) {
        std::vector<int> list{1, 2};
        ScriptedRng rng{{r.answer}, {}};
        MyExtentions::Shuffle(list, rng);
        EXPECT_EQ(rng.bounds, std::vector<int>{2});
        EXPECT_EQ(list, r.expected);
    }
}

TEST(Shuffle, FiftyTwoCardsDrawBoundsFiftyTwoDownToTwo) {
    std::vector<int> list(52);
    for (int i = 0; i < 52; ++i) list[static_cast<std::size_t>(i)] = i;
    ScriptedRng rng;  // always 0: each step swaps the front into position n
    MyExtentions::Shuffle(list, rng);
    ASSERT_EQ(rng.bounds.size(), 51u);
    // The bound falls by one per step from 52 to 2. It stops there because a bound of 1 would have
    // a single outcome, which makes 51 draws for 52 elements.
    for (int i = 0; i < 51; ++i) EXPECT_EQ(rng.bounds[static_cast<std::size_t>(i)], 52 - i);
    // Always swapping the front with position n-1 carries card 0 to the back first.
    std::array<int, 52> seen{};
    for (int v : list) ++seen[static_cast<std::size_t>(v)];
    // Each value seen exactly once proves that the result is a permutation, with no element
    // overwritten during a swap.
    for (int c : seen) EXPECT_EQ(c, 1);
    EXPECT_EQ(list[51], 0);
}

TEST(Shuffle, WorksOnArraysAndHands) {
    std::array<int, 3> arr{1, 2, 3};
    ScriptedRng rng{{0}, {}};
    MyExtentions::Shuffle(arr, rng);
    EXPECT_EQ(rng.bounds, (std::vector<int>{3, 2}));

    Hand hand{MakeCard(2, 1), MakeCard(3, 1)};
    const auto* first = hand[0].get();
    ScriptedRng swapRng{{0}, {}};
    // The hand is shuffled directly, so it has to offer the size and element access that the
    // algorithm uses. With answer 0 its first card moves to index 1.
    MyExtentions::Shuffle(hand, swapRng);
    EXPECT_EQ(hand[1].get(), first);
}

TEST(ThreadSafeRandom, SeedReplaysTheSameDeal) {
    Deck deck(false);
    MyExtentions::ThreadSafeRandom::Seed(12345);
    deck.Initilize();
    deck.Shuffle();
    const auto first = DeckOrders(deck);
    // The deal depends on both the generator state and the starting order, so the seed and
    // Initilize are repeated together before the second shuffle.
    MyExtentions::ThreadSafeRandom::Seed(12345);
    deck.Initilize();
    deck.Shuffle();
    EXPECT_EQ(DeckOrders(deck), first);
    MyExtentions::ThreadSafeRandom::Seed(12346);
    deck.Initilize();
    deck.Shuffle();
    EXPECT_NE(DeckOrders(deck), first);
}

TEST(ThreadSafeRandom, OneGeneratorPerThread) {
    auto* mine = &MyExtentions::ThreadSafeRandom::ThisThreadsRandom();
    EXPECT_EQ(&MyExtentions::ThreadSafeRandom::ThisThreadsRandom(), mine);
    MyExtentions::Random* theirs = nullptr;
    // The join makes the write visible before the comparison. The other thread's generator ends
    // with its thread, so the pointer may be compared but not dereferenced.
    std::thread([&] { theirs = &MyExtentions::ThreadSafeRandom::ThisThreadsRandom(); }).join();
    EXPECT_NE(theirs, mine);

    // Seeding one thread leaves the other's sequence alone.
    MyExtentions::ThreadSafeRandom::Seed(7);
    // A separate generator with the same seed supplies the expected value without using up a draw
    // from this thread's own sequence.
    const int expected = MyExtentions::Random(7).Next(1000);
    std::thread([] { MyExtentions::ThreadSafeRandom::Seed(99); }).join();
    EXPECT_EQ(MyExtentions::ThreadSafeRandom::ThisThreadsRandom().Next(1000), expected);
}

TEST(Random, NextStaysInRangeAndCoversIt) {
    MyExtentions::Random rng(2024);
    for (int n : {2, 3, 7, 52}) {
        std::vector<int> counts(static_cast<std::size_t>(n));
        // This gives each value about 2000 hits whatever n is. The standard deviation stays below
        // 45, so the limits of 1700 and 2300 lie more than six deviations away, and the fixed seed
        // keeps the outcome the same on every run.
        const int draws = 2000 * n;
        for (int i = 0; i < draws; ++i) {
            const int k = rng.Next(n);
            ASSERT_GE(k, 0);
            ASSERT_LT(k, n);
            ++counts[static_cast<std::size_t>(k)];
        }
        for (int c : counts) {
            EXPECT_GT(c, 1700) << n;
            EXPECT_LT(c, 2300) << n;
        }
    }
    // Bounds of 1, 0 and below all yield 0, so a caller with an empty range gets a number back
    // that is not a valid index for it.
    EXPECT_EQ(rng.Next(1), 0);
    EXPECT_EQ(rng.Next(0), 0);
    EXPECT_EQ(rng.Next(-5), 0);
}
