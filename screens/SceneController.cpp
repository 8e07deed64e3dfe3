/*
 * Does what the screens share on entry and on the way back. Start swaps the stored screen name for
 * its own and keeps the old one in mPrevScene, which OnBackClicked later uses to choose where to
 * go.
 */
#include "screens/SceneController.h"

#include <string>

#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/LocalStorage.h"
#include "platform/SceneManager.h"
#include "player/AnalyticsEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/StartUp.h"

void SceneController::Start() {
    StartUp::InitStartUp();
    engine::LocalStorage& store = engine::LocalStorage::Current();
    // Must be read before the next line overwrites the same key, or the screen would remember
    // itself as the one it came from.
    mPrevScene = store.GetString(Consts::StorageKeys::CurrentScene);
    store.SetString(Consts::StorageKeys::CurrentScene, SceneName());
    InitilizeNavigationForScene();
    store.Flush();
}

void SceneController::InitilizeNavigationForScene() {
    const bool tv = AndroidTvChecker::IsAndroidOrFireTv();
    if (!tv) {
        // Clears any first selection a layout has made; on a TV that selection is left alone.
        if (auto* events = engine::EventSystem::Current()) events->SetFirstSelectedGameObject(nullptr);
    }
    engine::Navigation navigation;
    navigation.mode = tv ? engine::NavigationMode::Automatic : engine::NavigationMode::None;
    for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>(true))
        button->SetNavigation(navigation);
}

void SceneController::OnBackClicked() {
    if (GameState::Settings) {
        AnalyticsEngine::SetUserCoins(Encodings::FormatGeneral(GameState::Settings->GetCredit()));
        AnalyticsEngine::SetUserHandPlayed(std::to_string(GameState::Settings->GetLifeTimeHandPlayed()));
    }
    const std::string name = SceneName();
    // The game screen goes to the main menu whatever came before it, and saves everything first.
    if (name == Consts::Scenes::GamePlay) {
        if (GameState::Settings) GameState::Settings->SaveAll(true);
        engine::SceneManager::LoadScene(Consts::Scenes::MainMenu);
    } else if (mPrevScene != name && engine::SceneManager::IsRegistered(mPrevScene)) {
        // Reached only if the remembered screen is a different one, since loading its own name
        // would leave the player where they are.
        engine::SceneManager::LoadScene(mPrevScene);
    } else {
        // Also when nothing was remembered (the very first screen of the first
        // launch) or the remembered name is not a screen of this build.
        engine::SceneManager::LoadScene(Consts::Scenes::MainMenu);
    }
}
