// The leaderboard screen on the window build's default backend: the backend's
// logic in-process on a SQLite file, answering from its worker thread.
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "MenuTestWorld.h"
#include "platform/Paths.h"
#include "platform/embedded/EmbeddedBackendClient.h"
#include "screens/LeaderboardController.h"
#include "server/BackendService.h"
#include "tests/server/LoginId.h"

namespace {

class EmbeddedLeaderboardTest : public MenuTestWorld {
protected:
    void SetUp() override {
        MenuTestWorld::SetUp();
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() /
                 ("vantorel-menu-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        engine::Paths::SetDataFolder(folder);
    }
    void TearDown() override {
        app.reset();
        engine::Services::SetBackend(nullptr);  // the worker finishes before the folder goes
        MenuTestWorld::TearDown();
        engine::Paths::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Other players already on the board: "RivalI" with 100 - 5 I, I from 0.
    void SeedRivals(int count) {
        server::BackendSettings settings;
        settings.TimedBoards.clear();  // plain posts, as the game's below
        settings.DatabasePath = folder / engine::EmbeddedBackendClient::DatabaseFileName;
        auto opened = server::BackendService::Open(settings);
        ASSERT_TRUE(opened.Ok());
        auto& service = *opened.Value();
        for (int i = 0; i < count; ++i) {
            auto login = service.LoginWithCustomId({settings.TitleId, true, LoginId("rival-" + std::to_string(i))});
            ASSERT_TRUE(login.Ok());
            const auto& ticket = login.Value().SessionTicket;
            ASSERT_TRUE(service.UpdateDisplayName(ticket, {"Rival" + std::to_string(i)}).Ok());
            ASSERT_TRUE(service.UpdatePlayerStatistics(ticket, {{{"Top 3 minutes", 100 - 5 * i}}}).Ok());
        }
    }

    // Frames until the condition holds; the worker answers in real time.
    template <class Condition>
    bool FramesUntil(Condition done, int maxFrames = 500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    std::filesystem::path folder;
};

TEST_F(EmbeddedLeaderboardTest, ShowsTheTopThreeAndThePlayersPlaceInBlue) {
    SeedRivals(20);
    // Boards that take plain posts: the score below is posted, not played.
    auto settings = engine::EmbeddedBackendClient::DefaultSettings();
    settings.TimedBoards.clear();
    engine::Services::SetBackend(std::make_shared<engine::EmbeddedBackendClient>(settings));
    storage->SetString("DontShowBJBannerAgain", "True");
    Launch("MainMenu", 1);
    ASSERT_TRUE(FramesUntil([] { return VaultryEngine::IsLoggedIn() && !GameState::Username().empty(); }));
    // The player's best three-minute game: 9 rivals scored more.
    GameState::mVaultryEngine->UpdateStatisticValue("Top 3 minutes", 57);
    GameState::mVaultryEngine->GetStatisticValue("Top 3 minutes");
    ASSERT_TRUE(FramesUntil([] { return GameState::PlayerStatistics["Top 3 minutes"] == 57; }));

    ASSERT_TRUE(Click("LoadLeaderboard"));
    ASSERT_TRUE(FramesUntil([this] { return SceneName() == "Leaderboard" && !TextOf("BoardName").empty(); }));
    EXPECT_EQ(TextOf("TopNames0"), "Rival0");
    EXPECT_EQ(TextOf("TopScores0"), "100");
    EXPECT_EQ(TextOf("TopNames2"), "Rival2");
    int playerRow = -1;
    for (int i = 0; i < LeaderboardController::kLowerRows; ++i)
        if (TextOf("ButtomNames" + std::to_string(i)) == GameState::Username()) playerRow = i;
    ASSERT_GE(playerRow, 0) << "the player's row is among the lower rows";
    const std::string n = std::to_string(playerRow);
    EXPECT_EQ(TextOf("ButtomPositions" + n), "10");
    EXPECT_EQ(TextOf("ButtomScores" + n), "57");
    EXPECT_EQ(Label("ButtomNames" + n).color, LeaderboardController::kPlayerColor);
    EXPECT_TRUE(ButtonOf("RightButton").Interactable());

    // The ten-minute board has nobody yet: the rows stay blank, the buttons come back.
    ASSERT_TRUE(Click("RightButton"));
    ASSERT_TRUE(FramesUntil([this] { return TextOf("BoardName") == "Top 10 minutes"; }));
    EXPECT_EQ(TextOf("TopNames0"), "");
    EXPECT_TRUE(ButtonOf("LeftButton").Interactable());
}

}  // namespace
