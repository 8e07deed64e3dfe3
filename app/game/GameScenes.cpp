#include "app/game/GameScenes.h"

#include "app/game/DemoScene.h"
#include "platform/SceneManager.h"
#include "screens/LeaderboardLayout.h"
#include "screens/MainMenuLayout.h"
#include "screens/PreferencesController.h"
#include "store/FreeWheelLayout.h"
#include "store/StoreLayout.h"
#include "table/GamePlayLayout.h"

void GameScenes::RegisterAll() {
    DemoScene::Register();
    // The game's screens register here, e.g. MainMenuScreen::Register();
    engine::SceneManager::Register("MainMenu", BuildMainMenuLayout);
    engine::SceneManager::Register("Leaderboard", BuildLeaderboardLayout);
    engine::SceneManager::Register("FreeWheel2", BuildFreeWheelLayout);
    PreferencesController::Register();
    GamePlayLayout::Register();
    StoreLayout::Register();

    // Until the main menu exists, the demo stands in for it.
    if (!engine::SceneManager::IsRegistered("MainMenu"))
        engine::SceneManager::Register("MainMenu", *engine::SceneManager::Builder("Demo"));
}
