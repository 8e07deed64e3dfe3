#pragma once
// A lock that is granted in the order it was asked for, so a steady stream of
// writers cannot starve one of them.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace server {

class FairMutex {
public:
    void lock() {
        std::unique_lock guard(mMutex);
        const std::uint64_t ticket = mNext++;
        mTurn.wait(guard, [&] { return mServing == ticket; });
    }
    void unlock() {
        {
            std::lock_guard guard(mMutex);
            ++mServing;
        }
        mTurn.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mTurn;
    std::uint64_t mNext = 0;
    std::uint64_t mServing = 0;
};

}  // namespace server
