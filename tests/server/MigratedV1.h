#pragma once
// What a first-version database of the migration tests must still hold once
// migrated, whatever the storage: the players' data counts and the board's
// order with ties, a new post placed among them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/BackendService.h"

inline void ExpectTheFirstVersionsDataMigrated(server::BackendService& service) {
    using server::BackendSettings;
    auto found = service.OperatorLookupPlayer("AAAA");
    ASSERT_TRUE(found.Ok());
    EXPECT_EQ(found.Value().UserDataKeys, 2);
    EXPECT_EQ(found.Value().UserDataBytes, 6 + 3 + 10 + 1);

    const auto c = service.LoginWithCustomId({BackendSettings::DefaultTitleId, true, "new"}).Value();
    ASSERT_TRUE(service.UpdatePlayerStatistics(c.SessionTicket, {{{"Top 3 minutes", 50}}}).Ok());
    auto rows = service.GetLeaderboard(c.SessionTicket, {"Top 3 minutes", 0, 10}).Value().Rows;
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.PlayerId);
    EXPECT_EQ(order, (std::vector<std::string>{"BBBB", "AAAA", c.PlayerId, "CCCC"}));
    auto around = service.GetLeaderboardAroundPlayer(c.SessionTicket, {"Top 3 minutes", 1}).Value().Rows;
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0].Position, 2);
}
