// The documented remote values file does what the document says once the game
// fetches it, and a file that lacks a key says which.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/services/FileCloudService.h"
#include "player/MyRemoteConfig.h"
#include "tests/player/PlayerTestWorld.h"
#include "tests/support/DocExample.h"

namespace {
class RemoteValuesDocTest : public PlayerTestWorld {
protected:
    void SetUp() override {
        PlayerTestWorld::SetUp();
        // The process id and test name keep runs going on at the same time out of each other's
        // files.
        dir =
            std::filesystem::temp_directory_path() / ("vantorel-doc-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Goes before the base teardown, the reverse of SetUp.
        std::filesystem::remove_all(dir);
        PlayerTestWorld::TearDown();
    }
    // Fetches `text` as the window build's remote-config.json.
    void FetchFile(const std::string& text) {
        // The temporary stream closes at the semicolon, so the file is complete before the service
        // is created and the fetch begins.
        std::ofstream(dir / "remote-config.json") << text;
        engine::Services::SetCloud(
            std::make_shared<engine::FileCloudService>(dir / "remote-config.json", dir / "analytics.jsonl"));
        Helpers::FetchRemoteConfig();
        Settle();
    }
    std::filesystem::path dir;
};
}  // namespace

TEST_F(RemoteValuesDocTest, ThePlayerGuidesFileAppliesEveryKey) {
    const std::string file = DocExample("docs/PLAYER.md", "remote-config.json");
    FetchFile(file);
    EXPECT_EQ(MyRemoteConfig::StartingCoins(), 500);
    EXPECT_FALSE(MyRemoteConfig::AllowFreeSpins());
    // The value 5 is also the built-in default, so the log line is what proves the key was
    // applied. Being the last line, it also shows the handler reached its final key.
    EXPECT_EQ(log->Texts().back(), "PLIM: NoAdFreeCoinsCooldownMinutes: 5");
    for (const auto& line : log->Texts()) EXPECT_EQ(line.find("stopped"), std::string::npos) << line;
}

TEST_F(RemoteValuesDocTest, AMissingKeyIsLoggedByNameAndEndsTheFetchThere) {
    auto values = nlohmann::json::parse(DocExample("docs/PLAYER.md", "remote-config.json"));
    // The rest of the documented file stays as it is. What counts as before or after this key is
    // the handler's own order, not the order in the JSON text.
    values.erase("starting_coins");
    FetchFile(values.dump());
    EXPECT_FALSE(MyRemoteConfig::AllowFreeSpins());   // before it: applied
    EXPECT_EQ(MyRemoteConfig::StartingCoins(), 100);  // it and after it: not
    EXPECT_EQ(log->Texts().back(),
              "PLIM: Remote config stopped at key \"starting_coins\" (no value); the keys after it keep their values");
}
