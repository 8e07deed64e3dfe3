#include "app/game/GameScenes.h"

#include "app/game/DemoScene.h"
#include "platform/SceneManager.h"

void GameScenes::RegisterAll() {
    DemoScene::Register();
    // The game's screens register here, e.g. MainMenuScreen::Register();

    // Until the main menu exists, the demo stands in for it.
    if (!engine::SceneManager::IsRegistered("MainMenu"))
        engine::SceneManager::Register("MainMenu", *engine::SceneManager::Builder("Demo"));
}
