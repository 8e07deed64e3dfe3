/*
 * Gives the scene manager a builder function for each screen's name, so that screens can later be
 * opened or listed by name; no screen is built here.
 */
#include "app/game/GameScenes.h"

#include "app/game/DemoScene.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "review/ReviewLayout.h"
#include "screens/LeaderboardLayout.h"
#include "screens/MainMenuLayout.h"
#include "screens/PreferencesLayout.h"
#include "store/FreeWheelLayout.h"
#include "store/StoreLayout.h"
#include "table/GamePlayLayout.h"
#include "table/StrategyChart.h"

void GameScenes::RegisterAll() {
    using engine::SceneManager;
    using Scenes = Consts::Scenes;
    // The demo registers itself under its own literal name, while the screens below take theirs
    // from Consts::Scenes, the names other code should use.
    DemoScene::Register();
    SceneManager::Register(Scenes::MainMenu, BuildMainMenuLayout);
    SceneManager::Register(Scenes::Leaderboard, BuildLeaderboardLayout);
    SceneManager::Register(Scenes::FreeWheel, BuildFreeWheelLayout);
    SceneManager::Register(Scenes::Preferences, BuildPreferencesLayout);
    SceneManager::Register(Scenes::GamePlay, BuildGamePlayLayout);
    SceneManager::Register(Scenes::Store, BuildStoreLayout);
    SceneManager::Register(Scenes::Review, BuildReviewLayout);
    SceneManager::Register(Scenes::StrategyChart, BuildStrategyChartLayout);
}
