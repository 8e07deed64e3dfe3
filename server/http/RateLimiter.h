#pragma once
// Token buckets by key (an address, a player, an account): each key holds up to
// `burst` tokens and gains `perSecond` a second. Bounded memory: when the table
// is full, the keys whose buckets have refilled (idle ones) are dropped.

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server::http {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perSecond, double burst, std::size_t maxKeys = 100'000,
                std::function<Clock::time_point()> now = {});

    // Takes `cost` tokens; false (taking none) when the key has fewer left.
    bool Take(const std::string& key, double cost = 1.0);
    // True when the key has a token (nothing is taken).
    bool HasToken(const std::string& key);
    // Seconds until the key has a token again (0 when it has one).
    int SecondsUntilToken(const std::string& key);
    // New rates (a reload); a rate of 0 or less turns the limit off (Enabled()).
    void SetRate(double perSecond, double burst);
    bool Enabled() const { return mEnabled; }

private:
    struct Bucket {
        double Tokens;
        Clock::time_point Updated;
    };
    Bucket& Refilled(const std::string& key, Clock::time_point now);

    std::atomic<bool> mEnabled;
    double mPerSecond;
    double mBurst;
    std::size_t mMaxKeys;
    std::function<Clock::time_point()> mNow;
    std::mutex mMutex;
    std::unordered_map<std::string, Bucket> mBuckets;
};

}  // namespace server::http
