#pragma once
// What a first-version database of the migration tests must still hold once
// migrated, whatever the storage: the players' data counts and the board's
// order with ties, a new post placed among them (on a plain board: the fixtures'
// rows are on kPlainBoard); a player whose login identifier
// ("ann-phone", player AAAA) is shorter than new accounts need keeps its account
// and moves to the identifier it is given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoginId.h"
#include "PlainBoard.h"
#include "server/BackendService.h"

inline void ExpectTheFirstVersionsDataMigrated(server::BackendService& service) {
    using server::BackendSettings;
    auto found = service.OperatorLookupPlayer("AAAA");
    ASSERT_TRUE(found.Ok());
    EXPECT_EQ(found.Value().UserDataKeys, 2);
    EXPECT_EQ(found.Value().UserDataBytes, 6 + 3 + 10 + 1);

    const auto c = service.LoginWithCustomId({BackendSettings::DefaultTitleId, true, LoginId("new")}).Value();
    ASSERT_TRUE(service.UpdatePlayerStatistics(c.SessionTicket, {{{kPlainBoard, 50}}}).Ok());
    auto rows = service.GetLeaderboard(c.SessionTicket, {kPlainBoard, 0, 10}).Value().Rows;
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.PlayerId);
    EXPECT_EQ(order, (std::vector<std::string>{"BBBB", "AAAA", c.PlayerId, "CCCC"}));
    auto around = service.GetLeaderboardAroundPlayer(c.SessionTicket, {kPlainBoard, 1}).Value().Rows;
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0].Position, 2);

    const auto login = [&](const std::string& id, bool create = false) {
        return service.LoginWithCustomId({BackendSettings::DefaultTitleId, create, id});
    };
    // Each login with the short identifier offers a new one, in place of the last offer.
    const auto first = login("ann-phone");
    ASSERT_TRUE(first.Ok()) << first.Error().Message;
    EXPECT_EQ(first.Value().PlayerId, "AAAA");
    EXPECT_FALSE(first.Value().NewlyCreated);
    EXPECT_EQ(first.Value().NewCustomId.size(), 32u);
    const auto second = login("ann-phone", true);
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(second.Value().PlayerId, "AAAA");
    const std::string given = second.Value().NewCustomId;
    EXPECT_EQ(given.size(), 32u);
    EXPECT_NE(given, first.Value().NewCustomId);
    EXPECT_EQ(login(first.Value().NewCustomId).Error().Code, server::ErrorCode::NotFound);
    // The given identifier is the account's from its first use; the short one stops working.
    const auto moved = login(given);
    ASSERT_TRUE(moved.Ok()) << moved.Error().Message;
    EXPECT_EQ(moved.Value().PlayerId, "AAAA");
    EXPECT_TRUE(moved.Value().NewCustomId.empty());
    EXPECT_EQ(login("ann-phone", true).Error().Code, server::ErrorCode::InvalidRequest);
    EXPECT_EQ(login(given).Value().PlayerId, "AAAA");
    const auto kept = service.GetUserData(moved.Value().SessionTicket, {});
    ASSERT_TRUE(kept.Ok());
    EXPECT_EQ(kept.Value().Data.at("Credit"), "100");
}
