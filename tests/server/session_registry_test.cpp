/*
 * Tests when SessionRegistry ends sessions: by idle time, lifetime, a cap per player, a total cap
 * and revocation. The fixture hands the registry a clock that returns mNow, so tests move time by
 * changing that field and never sleep. Find both checks a ticket and counts as a use of it, so the
 * order of the calls matters.
 */
#include <gtest/gtest.h>

#include "server/SessionRegistry.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

class SessionRegistryTest : public ::testing::Test {
protected:
    // The limits are idle time, lifetime, sessions per player and sessions in total; 0s turns a
    // time limit off. The clock captures this, so a registry must not outlive its fixture.
    SessionRegistry Make(SessionLimits limits) {
        return SessionRegistry(limits, [this] { return mNow; });
    }
    std::chrono::steady_clock::time_point mNow{};
};

TEST_F(SessionRegistryTest, APlayersOldestSessionEndsPastTheCap) {
    auto registry = Make({0s, 0s, 3, 100});
    const SessionOwner a{1, "a"};
    std::vector<std::string> tickets;
    for (int i = 0; i < 5; ++i) tickets.push_back(registry.Open(a));
    EXPECT_EQ(registry.CountOf(1), 3u);
    EXPECT_FALSE(registry.Find(tickets[0]));
    EXPECT_FALSE(registry.Find(tickets[1]));
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(registry.Find(tickets[i])) << i;
    // Another player's sessions are not touched.
    const auto b = registry.Open({2, "b"});
    for (int i = 0; i < 10; ++i) registry.Open(a);
    EXPECT_TRUE(registry.Find(b));
    // Three of player 1 plus one of player 2.
    EXPECT_EQ(registry.Count(), 4u);
}

TEST_F(SessionRegistryTest, ManyLoginsOfOnePlayerWithoutATimeoutStayBounded) {
    // The total cap of 1000 is far above 8, so the count below proves the player's own cap.
    auto registry = Make({0s, 0s, 8, 1000});
    for (int i = 0; i < 20000; ++i) ASSERT_FALSE(registry.Open({1, "a"}).empty());
    EXPECT_EQ(registry.Count(), 8u);
}

TEST_F(SessionRegistryTest, SessionsEndWhenIdleAndAtTheirLifetime) {
    auto registry = Make({10min, 60min, 8, 100});
    const auto a = registry.Open({1, "a"});
    const auto b = registry.Open({2, "b"});
    mNow += 9min;
    EXPECT_TRUE(registry.Find(b));
    mNow += 9min;  // a idle 18 min, b idle 9 min
    EXPECT_FALSE(registry.Find(a));
    EXPECT_TRUE(registry.Find(b));
    // Used every few minutes, b still ends an hour after its login.
    while (mNow + 5min < std::chrono::steady_clock::time_point{} + 60min) {
        mNow += 5min;
        EXPECT_TRUE(registry.Find(b));
    }
    // The loop's last use was at minute 58, so b is idle for only 2 minutes here and ends by its
    // lifetime, which excludes minute 60 itself.
    mNow = std::chrono::steady_clock::time_point{} + 60min;
    EXPECT_FALSE(registry.Find(b));
}

TEST_F(SessionRegistryTest, ExpiredSessionsLeaveOnTheNextLoginAndTheTotalCapDropsTheLeastRecentlyUsed) {
    auto registry = Make({10min, 0s, 8, 3});
    registry.Open({1, "a"});
    registry.Open({2, "b"});
    mNow += 11min;
    const auto c = registry.Open({3, "c"});
    // Both expired sessions went during the login of c, without a Find for them.
    EXPECT_EQ(registry.Count(), 1u);

    // The clock stands still from here on, so the order of use cannot be read from the times
    // alone.
    const auto d = registry.Open({4, "d"});
    const auto e = registry.Open({5, "e"});
    registry.Find(c);                        // d is now the one used longest ago
    const auto f = registry.Open({6, "f"});  // the cap of 3: d leaves
    EXPECT_EQ(registry.Count(), 3u);
    EXPECT_FALSE(registry.Find(d));
    for (const auto& t : {c, e, f}) EXPECT_TRUE(registry.Find(t));
}

TEST_F(SessionRegistryTest, RevokingAPlayerEndsAllOfItsSessions) {
    auto registry = Make({0s, 0s, 8, 100});
    const auto a1 = registry.Open({1, "a"});
    const auto a2 = registry.Open({1, "a"});
    const auto b = registry.Open({2, "b"});
    EXPECT_EQ(registry.CloseAllOf(1), 2u);
    EXPECT_FALSE(registry.Find(a1));
    EXPECT_FALSE(registry.Find(a2));
    EXPECT_TRUE(registry.Find(b));
    // The return value counts the sessions ended, so a repeat gives 0.
    EXPECT_EQ(registry.CloseAllOf(1), 0u);
}

}  // namespace
