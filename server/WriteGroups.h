#pragma once
// Group commit without a thread of its own: writes that arrive while a group is
// on its way to the disk wait, and the first of them commits the next group, all
// of them in one transaction and one flush. Each caller returns only once the
// group that held its write was run, so nothing is answered before its commit.
//
// A finished group wakes its own writers and, when more have come meanwhile,
// only the first of those (who leads the next group): no writer wakes to find
// its group still on its way.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>

namespace server {

// One write waiting in a WriteGroups; a storage's own kind of write derives from it.
struct GroupedWrite {
    GroupedWrite() = default;
    GroupedWrite(const GroupedWrite&) = delete;
    GroupedWrite& operator=(const GroupedWrite&) = delete;

private:
    friend class WriteGroups;
    // Its own lock, so that a woken writer does not queue on the groups' lock.
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;  // its group was run
    bool mLead = false;  // it runs the next group
};

class WriteGroups {
public:
    // Commits a group (in arrival order): each write's outcome is its own to set;
    // it must not throw.
    using Runner = std::function<void(std::span<GroupedWrite* const> group)>;

    // A group holds at most this many writes, so its first waits for a bounded amount of work.
    explicit WriteGroups(std::size_t maxGroup) : mMaxGroup(maxGroup < 1 ? 1 : maxGroup) {}

    // Queues `write` and returns once a group that held it was run, by this
    // thread (when it leads) or by another. One group runs at a time.
    void Join(GroupedWrite& write, const Runner& run);

private:
    std::size_t mMaxGroup;
    std::mutex mMutex;
    std::deque<GroupedWrite*> mWaiting;  // in arrival order
    bool mRunning = false;
};

}  // namespace server
