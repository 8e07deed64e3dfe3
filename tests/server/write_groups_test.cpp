// Group commit: a write is answered only once the group that holds it has been
// run, writes that come while a group runs share the next one, and a group's
// outcome is each write's own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "server/WriteGroups.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

struct Numbered : GroupedWrite {
    int Number = 0;
    int Group = -1;  // the group that ran it
};

TEST(WriteGroupsTest, AWriteReturnsOnlyAfterItsGroupRanAndLaterOnesShareTheNext) {
    WriteGroups groups(64);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> groupsRun{0};
    std::atomic<int> inFirst{0};
    const WriteGroups::Runner run = [&](std::span<GroupedWrite* const> group) {
        const int n = groupsRun++;
        for (GroupedWrite* each : group) static_cast<Numbered*>(each)->Group = n;
        if (n == 0) {
            inFirst = static_cast<int>(group.size());
            released.wait();  // the first commit is slow: the others queue behind it
        }
    };
    std::vector<Numbered> writes(5);
    std::vector<std::atomic<bool>> returned(writes.size());
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        groups.Join(writes[0], run);
        returned[0] = true;
    });
    while (inFirst == 0) std::this_thread::sleep_for(1ms);
    for (std::size_t i = 1; i < writes.size(); ++i)
        threads.emplace_back([&, i] {
            groups.Join(writes[i], run);
            returned[i] = true;
        });
    std::this_thread::sleep_for(50ms);
    // Nothing is answered while the first group is on its way, not even those behind it.
    for (auto& r : returned) EXPECT_FALSE(r);
    EXPECT_EQ(groupsRun, 1);
    release.set_value();
    for (auto& t : threads) t.join();
    EXPECT_EQ(inFirst, 1);
    EXPECT_EQ(writes[0].Group, 0);
    // Those that came while it ran were committed together, after it.
    EXPECT_EQ(groupsRun, 2);
    for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_EQ(writes[i].Group, 1) << i;
}

TEST(WriteGroupsTest, AGroupHoldsAtMostItsLimitAndEveryWriteIsRunOnce) {
    WriteGroups groups(3);
    std::atomic<int> largest{0};
    std::vector<std::atomic<int>> runs(40);
    const WriteGroups::Runner run = [&](std::span<GroupedWrite* const> group) {
        largest = std::max(largest.load(), static_cast<int>(group.size()));
        for (GroupedWrite* each : group) ++runs[static_cast<std::size_t>(static_cast<Numbered*>(each)->Number)];
        std::this_thread::sleep_for(1ms);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = t; k < 40; k += 8) {
                Numbered write;
                write.Number = k;
                groups.Join(write, run);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_LE(largest, 3);
    EXPECT_GT(largest, 1);
    for (auto& r : runs) EXPECT_EQ(r, 1);
}

}  // namespace
