/*
 * Registers the same plain builder under six scene names, so navigation can be tested without the
 * real layouts. Loading one of them adds a NamedScreen that reports the scene's name and a back
 * button wired to the shared SceneController handler. Tests move with Load and Back and read where
 * they are from Current. The application is created after the player state and destroyed before
 * it.
 */
#pragma once
// Player test state plus a live engine application with simple screens.

#include <string>

#include "platform/Application.h"
#include "platform/EventSystem.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "screens/SceneController.h"
#include "tests/player/PlayerTestWorld.h"
#include "tests/support/ScreenDriver.h"

// A screen controller for tests, named after its scene.
class NamedScreen : public SceneController {
public:
    explicit NamedScreen(std::string name) : mName(std::move(name)) {}
    std::string SceneName() const override { return mName; }

private:
    std::string mName;
};

class ScreenTestWorld : public PlayerTestWorld, public ScreenDriver {
protected:
    void SetUp() override {
        PlayerTestWorld::SetUp();
        engine::SceneManager::ClearRegistry();
        app = std::make_unique<engine::Application>();
        // The builder runs when a scene loads, long after this loop, so it captures its own copy
        // of the name.
        for (const std::string name : {"MainMenu", "GamePlay", "Preferences", "Leaderboard", "Store", "FreeWheel2"})
            engine::SceneManager::Register(name, [name](engine::GameObject& canvas) { BuildPlain(canvas, name); });
    }
    void TearDown() override {
        app.reset();
        engine::SceneManager::ClearRegistry();
        PlayerTestWorld::TearDown();
    }

    static NamedScreen& BuildPlain(engine::GameObject& canvas, const std::string& name) {
        engine::Layout ui(canvas);
        auto& screen = canvas.AddComponent<NamedScreen>(name);
        // The cast makes the bound object's type match the class that the member function pointer
        // names.
        screen.mBackButton =
            &ui.AddButton("BackButton", {20, 640, 160, 60}, "BACK",
                          engine::Bind(static_cast<SceneController*>(&screen), &SceneController::OnBackClicked));
        ui.AddButton("Other", {300, 300, 160, 60}, "OTHER");
        return screen;
    }

    std::string Current() const { return engine::SceneManager::ActiveSceneName(); }
    // Only clicks; unlike Load it adds no frames of its own, so the caller runs them before
    // checking the scene.
    void Back() { ASSERT_TRUE(Click("BackButton")); }
    void Load(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        Frames(2);  // loaded at the end of one frame, started in the next
    }
};
