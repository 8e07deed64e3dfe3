#include "server/WriteGroups.h"

#include <algorithm>
#include <vector>

namespace server {

void WriteGroups::Join(GroupedWrite& write, const Runner& run) {
    std::unique_lock lock(mMutex);
    mWaiting.push_back(&write);
    if (mRunning) {
        lock.unlock();
        {
            std::unique_lock mine(write.mMutex);
            write.mWake.wait(mine, [&] { return write.mDone || write.mLead; });
            if (write.mDone) return;
        }
        lock.lock();
    }
    // This write leads: it is the first of those waiting (only a leader takes
    // writes off the queue, and one leads at a time).
    mRunning = true;
    const std::size_t n = std::min(mWaiting.size(), mMaxGroup);
    std::vector<GroupedWrite*> group(mWaiting.begin(), mWaiting.begin() + static_cast<std::ptrdiff_t>(n));
    mWaiting.erase(mWaiting.begin(), mWaiting.begin() + static_cast<std::ptrdiff_t>(n));
    lock.unlock();
    run(group);
    lock.lock();
    GroupedWrite* next = mWaiting.empty() ? nullptr : mWaiting.front();
    if (!next) mRunning = false;
    lock.unlock();
    // Each is woken under its own lock: a writer that saw its flag may return
    // and take its lock and condition variable with it.
    for (GroupedWrite* each : group) {
        if (each == &write) continue;
        std::lock_guard theirs(each->mMutex);
        each->mDone = true;
        each->mWake.notify_one();
    }
    if (next) {
        std::lock_guard theirs(next->mMutex);
        next->mLead = true;
        next->mWake.notify_one();
    }
}

}  // namespace server
