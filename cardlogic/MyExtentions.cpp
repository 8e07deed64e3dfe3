/*
 * Supplies random numbers from a small seeded generator, with one instance kept per thread. A seed
 * is mixed into a state and an increment, each raw draw advances the state, and Next reduces a
 * draw to a range without bias. Seed replaces the calling thread's generator outright.
 */
#include "cardlogic/MyExtentions.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

thread_local std::optional<MyExtentions::Random> MyExtentions::ThreadSafeRandom::Local;

MyExtentions::Random::Random(std::uint32_t seed) {
    // Shifting left and setting the lowest bit makes the increment odd, which the generator needs
    // to run through all 2^64 states.
    mInc = (SplitMix64(seed ^ 0xDA3E39CB94B95BDBull) << 1u) | 1u;
    mState = 0;
    NextUInt32();
    mState += SplitMix64(seed);
    NextUInt32();
}

std::uint32_t MyExtentions::Random::NextUInt32() {
    const std::uint64_t old = mState;
    mState = old * 6364136223846793005ull + mInc;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the old state. When rot is 0, the & 31 turns an
    // undefined shift by 32 into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int MyExtentions::Random::Next(int n) {
    if (n <= 1) return 0;
    // Lemire's multiply-and-reject: unbiased for every n.
    const auto bound = static_cast<std::uint32_t>(n);
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt32()) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // Unsigned wraparound makes this 2^32 mod bound, so 4 for a bound of 6. Low halves below
        // it are redrawn.
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt32()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(m >> 32);
}

std::uint32_t MyExtentions::ThreadSafeRandom::DefaultSeed() {
    // steady_clock counts from system start on the platforms we run on.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const auto tid = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return static_cast<std::uint32_t>(ms) * 31u + static_cast<std::uint32_t>(tid);
}

MyExtentions::Random& MyExtentions::ThreadSafeRandom::ThisThreadsRandom() {
    if (!Local) Local.emplace(DefaultSeed());
    return *Local;
}

void MyExtentions::ThreadSafeRandom::Seed(std::uint32_t seed) { Local.emplace(seed); }
