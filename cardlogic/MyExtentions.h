#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

// Shuffling and the per-thread random generators.
class MyExtentions {
public:
    MyExtentions() = delete;

    // A small seeded generator (PCG32). Its sequence is this program's own;
    // nothing stored depends on it.
    class Random {
    public:
        explicit Random(std::uint32_t seed);
        // Uniform integer in [0, n); 0 when n <= 1 (no number is drawn then).
        int Next(int n);
        std::uint32_t NextUInt32();

    private:
        std::uint64_t mState = 0;
        std::uint64_t mInc = 0;
    };

    class ThreadSafeRandom {
    public:
        ThreadSafeRandom() = delete;
        // The calling thread's generator, created on first use with DefaultSeed().
        static Random& ThisThreadsRandom();
        // Replaces the calling thread's generator with one built from seed, so a
        // session can be replayed. Other threads are not affected.
        static void Seed(std::uint32_t seed);
        // Milliseconds since system start * 31 + the numeric thread id, wrapping at 32 bits.
        static std::uint32_t DefaultSeed();

    private:
        static thread_local std::optional<Random> Local;
    };

    // In-place Fisher-Yates from the back of any indexable list: for n = size
    // down to 2, draw k = next(n) and swap elements k and n - 1.
    template <class List, class Rng>
    static void Shuffle(List& list, Rng& rng) {
        auto n = static_cast<int>(std::size(list));
        while (n > 1) {
            const int k = rng.Next(n);
            --n;
            using std::swap;
            swap(list[k], list[n]);
        }
    }

    template <class List>
    static void Shuffle(List& list) {
        if (std::size(list) > 1) Shuffle(list, ThreadSafeRandom::ThisThreadsRandom());
    }
};
