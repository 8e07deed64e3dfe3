/*
 * Decides whether a key may spend tokens, from a bucket that is topped up only when its key is
 * looked at, so no timer runs. Take, HasToken and SecondsUntilToken each lock the mutex and go
 * through Refilled, which needs it held and returns a reference to be used only under that lock.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server::http {

RateLimiter::RateLimiter(double perSecond, double burst, std::size_t maxKeys, std::function<Clock::time_point()> now)
    : mEnabled(perSecond > 0),
      mPerSecond(std::max(perSecond, 1e-6)),
      mBurst(std::max(burst, 1.0)),
      mMaxKeys(std::max<std::size_t>(maxKeys, 16)),
      mNow(now ? std::move(now) : [] { return Clock::now(); }) {}

RateLimiter::Bucket& RateLimiter::Refilled(const std::string& key, Clock::time_point now) {
    auto it = mBuckets.find(key);
    if (it == mBuckets.end()) {
        if (mBuckets.size() >= mMaxKeys) {
            // Idle keys are full again and lose nothing by being forgotten.
            std::erase_if(mBuckets, [&](const auto& item) {
                // At 2 a second and a burst of 10, a bucket left with 4 tokens 3 s ago counts as
                // full.
                const double gained = std::chrono::duration<double>(now - item.second.Updated).count() * mPerSecond;
                return item.second.Tokens + gained >= mBurst;
            });
            // When no bucket was full, all go, and each key starts anew with a full one.
            if (mBuckets.size() >= mMaxKeys) mBuckets.clear();
        }
        it = mBuckets.emplace(key, Bucket{mBurst, now}).first;
    }
    Bucket& bucket = it->second;
    const double gained = std::chrono::duration<double>(now - bucket.Updated).count() * mPerSecond;
    bucket.Tokens = std::min(mBurst, bucket.Tokens + gained);
    bucket.Updated = now;
    return bucket;
}

bool RateLimiter::Take(const std::string& key, double cost) {
    std::lock_guard lock(mMutex);
    Bucket& bucket = Refilled(key, mNow());
    if (bucket.Tokens < cost) return false;
    bucket.Tokens -= cost;
    return true;
}

bool RateLimiter::HasToken(const std::string& key) {
    std::lock_guard lock(mMutex);
    return Refilled(key, mNow()).Tokens >= 1.0;
}

int RateLimiter::SecondsUntilToken(const std::string& key) {
    std::lock_guard lock(mMutex);
    const Bucket& bucket = Refilled(key, mNow());
    if (bucket.Tokens >= 1.0) return 0;
    // Rounded up so that the wait is long enough: 0.25 tokens at 0.5 a second need 1.5 s, told as
    // 2. The floor of 1e-6 on the rate keeps the divisor above zero.
    return static_cast<int>(std::ceil((1.0 - bucket.Tokens) / mPerSecond));
}

// Buckets are kept; the next look at one credits the time since its last update at the new rate
// and caps it at the new burst.
void RateLimiter::SetRate(double perSecond, double burst) {
    std::lock_guard lock(mMutex);
    mEnabled = perSecond > 0;
    mPerSecond = std::max(perSecond, 1e-6);
    mBurst = std::max(burst, 1.0);
}

}  // namespace server::http
