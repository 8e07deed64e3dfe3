#include "server/WriteGroups.h"

#include <algorithm>
#include <vector>

namespace server {

void WriteGroups::Join(GroupedWrite& write, const Runner& run) {
    std::unique_lock lock(mMutex);
    mWaiting.push_back(&write);
    if (mRunning) {
        write.mWake.wait(lock, [&] { return write.mDone || write.mLead; });
        if (write.mDone) return;
    }
    // This write leads: it is the first of those waiting.
    mRunning = true;
    const std::size_t n = std::min(mWaiting.size(), mMaxGroup);
    std::vector<GroupedWrite*> group(mWaiting.begin(), mWaiting.begin() + static_cast<std::ptrdiff_t>(n));
    mWaiting.erase(mWaiting.begin(), mWaiting.begin() + static_cast<std::ptrdiff_t>(n));
    lock.unlock();
    run(group);
    lock.lock();
    // Woken under the lock: a writer that saw its flag may return and take its
    // condition variable with it.
    for (GroupedWrite* each : group) {
        each->mDone = true;
        if (each != &write) each->mWake.notify_one();
    }
    if (mWaiting.empty()) {
        mRunning = false;
    } else {
        mWaiting.front()->mLead = true;
        mWaiting.front()->mWake.notify_one();
    }
}

}  // namespace server
