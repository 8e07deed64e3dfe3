#pragma once
// A fresh process with the real screen layouts, a frame loop on a manual clock,
// memory storage, fake services and a captured log.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/VaultryEngine.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/EventSystem.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "platform/ShareSheet.h"
#include "platform/Text.h"
#include "platform/fakes/FakeBackendClient.h"
#include "platform/fakes/FakeCloudService.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeFacebookClient.h"
#include "player/AndroidTvChecker.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/StartUp.h"
#include "screens/LeaderboardLayout.h"
#include "screens/MainMenuLayout.h"
#include "store/FreeWheelLayout.h"
#include "tests/player/PlayerTestWorld.h"
#include "tests/support/ScreenDriver.h"

class MenuTestWorld : public PlayerTestWorld, public ScreenDriver {
protected:
    void SetUp() override {
        PlayerTestWorld::SetUp();
        share = std::make_shared<RecordingShareSheet>();
        engine::Services::SetShare(share);
        engine::Clock::Set(engine::MakeLocalTime(2026, 12, 23, 9, 0, 0));
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("MainMenu", BuildMainMenuLayout);
        engine::SceneManager::Register("Leaderboard", BuildLeaderboardLayout);
        engine::SceneManager::Register("FreeWheel2", BuildFreeWheelLayout);
        // Stand-ins for the screens other folders build, so loads have somewhere to go.
        for (const char* other : {"GamePlay", "Preferences", "Store"})
            engine::SceneManager::Register(other, [](engine::GameObject&) {});
        app = std::make_unique<engine::Application>();
    }

    void TearDown() override {
        app.reset();
        engine::SceneManager::ClearRegistry();
        PlayerTestWorld::TearDown();
    }

    class RecordingShareSheet : public engine::ShareSheet {
    public:
        void Share(const std::string& subject, const std::string& title, const std::string& text) override {
            Subject = subject;
            Title = title;
            Text = text;
            ++Count;
        }
        std::string Subject, Title, Text;
        int Count = 0;
    };

    // Launches the app on a screen and lets start-up's answers arrive.
    void Launch(const std::string& scene = "MainMenu", int frames = 5, double dt = 1.0 / 60) {
        ASSERT_TRUE(app->StartScene(scene));
        Frames(frames, dt);
    }
    // A player the backend knows, with that display name.
    void ReturningPlayer(const std::string& name) {
        backend->NewlyCreated = "false";
        backend->ProfileName = name;
    }

    std::shared_ptr<RecordingShareSheet> share;
};
