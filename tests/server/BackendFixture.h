#pragma once
// The backend on the test's own database, for the server's tests: a fixture run
// on every storage kind (StorageKinds()), and the calls most tests make.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "LoginId.h"
#include "StorageKinds.h"
#include "TempDatabase.h"
#include "server/BackendService.h"

// A backend with `settings` on a fresh or reopened storage of `kind`; nullptr,
// and the test failed, when it cannot open.
inline std::unique_ptr<server::BackendService> OpenBackend(const server::BackendSettings& settings,
                                                           const std::string& kind, TempDatabase& temp) {
    auto opened = server::BackendService::Open(settings, MakeStorage(kind, temp));
    if (!opened.Ok()) {
        ADD_FAILURE() << opened.Error().Message;
        return nullptr;
    }
    return std::move(opened.Value());
}

// customId: a test's name for the player (LoginId).
inline server::LoginResponse LoginAs(server::BackendService& service, const std::string& customId) {
    auto out = service.LoginWithCustomId({server::BackendSettings::DefaultTitleId, true, LoginId(customId)});
    EXPECT_TRUE(out.Ok()) << out.Error().Message;
    return out.Ok() ? out.Value() : server::LoginResponse{};
}

// Sessions never idle out unless a test sets mSettings.SessionIdleTimeout and reopens.
class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    BackendTest() { mSettings.SessionIdleTimeout = std::chrono::seconds(0); }
    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE(GetParam());
        Reopen();
    }
    // Before a fixture's own members go: the backend may call into them.
    void TearDown() override { mService.reset(); }

    // Closes the backend and opens it again on the same database with mSettings.
    void Reopen() {
        mService.reset();
        mService = OpenBackend(mSettings, GetParam(), mTemp);
        ASSERT_TRUE(mService);
    }
    server::LoginResponse Login(const std::string& customId) { return LoginAs(*mService, customId); }
    void SetScore(const std::string& ticket, const std::string& board, std::int32_t value) {
        auto out = mService->UpdatePlayerStatistics(ticket, {{{board, value}}});
        ASSERT_TRUE(out.Ok()) << out.Error().Message;
    }
    std::vector<server::LeaderboardRow> Top(const std::string& ticket, const std::string& board, int start, int count) {
        auto out = mService->GetLeaderboard(ticket, {board, start, count});
        EXPECT_TRUE(out.Ok()) << out.Error().Message;
        return out.Ok() ? out.Value().Rows : std::vector<server::LeaderboardRow>{};
    }

    TempDatabase mTemp;
    server::BackendSettings mSettings;
    std::unique_ptr<server::BackendService> mService;
};
