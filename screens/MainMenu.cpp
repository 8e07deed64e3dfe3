/*
 * Runs the main menu by polling: each frame Update reads the shared GameState, MyRemoteConfig and
 * StartUp state and brings labels and buttons in line with it, so values that arrive late are
 * picked up without events. Widgets and settings are checked for null, since either may be absent.
 * Button handlers record the choice, log it and change scene. Facebook login passes through two
 * static callbacks, and a name it yields reaches the screen through the same polling.
 */
#include "screens/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "backend/VaultryEngine.h"
#include "platform/Device.h"
#include "platform/EventSystem.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "platform/ShareSheet.h"
#include "player/AnalyticsEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/BuildSettings.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/StartUp.h"
#include "player/TextFormat.h"
#include "player/UserSettings.h"
#include "screens/BJBanner.h"

using engine::Log;

std::string MainMenu::SceneName() const { return Consts::Scenes::MainMenu; }

void MainMenu::Start() {
    SceneController::Start();
    // FakeNames belongs to the class, not to an engine object, so the list can be set before any
    // engine exists and outlasts this menu.
    VaultryEngine::FakeNames = mNames;
    // Where the game cannot end itself (a browser tab), Quit is not offered.
    if (engine::Services::HasDevice() && !engine::Services::DeviceInfo().CanQuit())
        if (engine::Scene* scene = gameObject().GetScene())
            if (engine::GameObject* quit = scene->FindObject("QuiteGame")) quit->SetActive(false);
    // The banner needs a just-loaded game, loaded settings and a player who has not opted out, so
    // returning to the menu later does not bring it up again.
    if (StartUp::IsGameJustLoaded() && GameState::Settings && !GameState::Settings->GetDontShowBJBannerAgain() &&
        BJBanner) {
        BJBanner->Show();
    }
}

void MainMenu::Update() {
    ShowName();
    ShowCredit();
    EnterTvModeOnDirectionalInput();
    FetchRemoteConfigOnce();
    ShowLoginCaption();
    UpdateFreeSpin();
    // Runs after UpdateFreeSpin, which sets only the text and whether the button can be pressed.
    // Visibility is decided here, so the two do not undo each other.
    if (!MyRemoteConfig::AllowFreeSpins() && mFreeSpinButton) {
        mFreeSpinButton->gameObject().SetActive(false);
        // Its countdown goes with it.
        if (mSpinTimeText) mSpinTimeText->gameObject().SetActive(false);
    }
    // ShowCredit has already run in this frame, so a credit changed here appears in the next one.
    ApplyStartingCredit();
}

void MainMenu::ShowName() {
    if (mUsernameText) mUsernameText->SetText(GameState::Username());
}

void MainMenu::ShowCredit() {
    if (!GameState::Settings || !mMoneyText) return;
    // "0.00": the credit as written, rounded half away from zero (100.125 shows 100.13).
    mMoneyText->SetText(TextFormat::Fixed(GameState::Settings->GetCredit(), 2));
}

// Returns at once where TV mode is already reported, so a selection the player has since moved is
// not pulled back to the first button.
void MainMenu::EnterTvModeOnDirectionalInput() {
    if (AndroidTvChecker::IsAndroidOrFireTv()) return;
    if (engine::Input::GetAxis("Horizontal") == 0 && engine::Input::GetAxis("Vertical") == 0) return;
    AndroidTvChecker::SetAndroidTV();
    SelectFirstButton();
    InitilizeNavigationForScene();
    AnalyticsEngine::SetDeviceType(Consts::DeviceType::PadOrKeybaord);
}

void MainMenu::FetchRemoteConfigOnce() {
    if (mRemoteConfigFetched || !StartUp::IsCloudmereInitilized) return;
    Log::Info("PLIM: Calling remote config fetch");
    // Set before the call, so each menu object asks once, whatever comes of the fetch. A newly
    // built menu starts with the flag false and asks again.
    mRemoteConfigFetched = true;
    Helpers::FetchRemoteConfig();
}

void MainMenu::ShowLoginCaption() {
    if (!LoginButton) return;
    auto* caption = LoginButton->gameObject().GetComponentInChildren<engine::Text>(true);
    if (!caption) return;
    // HasFacebook is tested first so that the client is not requested where the service is absent;
    // the caption then reads "Login".
    const bool loggedIn = engine::Services::HasFacebook() && engine::Services::Facebook().IsLoggedIn();
    caption->SetText(loggedIn ? "Logout" : "Login");
}

std::string MainMenu::FormatSpinCountdown(std::chrono::milliseconds span) {
    // Each field is the magnitude of its part of the span, as a span's parts are
    // cut towards zero; whole days lead ("1d 12:0:3") so a long cooldown reads as long.
    const long long total = std::llabs(span.count()) / 1000;
    // A span of -129603000 ms gives a total of 129603 s: 1 day, 36 % 24 = 12 hours, 0 minutes and
    // 3 seconds, shown as "1d 12:0:3". Fields are not padded with zeros, and less than a second
    // left shows "0:0:0".
    const long long days = total / 86400;
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long seconds = total % 60;
    return (days > 0 ? std::to_string(days) + "d " : std::string()) + std::to_string(hours) + ":" +
           std::to_string(minutes) + ":" + std::to_string(seconds);
}

// The span is the time since the last spin minus the cooldown, so it is negative while the player
// must wait. With a 24-hour cooldown and a spin 10 hours ago it is -14 hours, shown as "14:0:0";
// exactly zero already counts as ready.
void MainMenu::UpdateFreeSpin() {
    if (!GameState::Settings) return;
    const auto now = engine::Clock::Now();
    if (GameState::Settings->GetLastFreeSpin() > now) {
        // A clock set back (or a hand-edited time) must not lock the wheel for years.
        Log::Warning("PLIM: The last free spin " + Encodings::FormatSortable(GameState::Settings->GetLastFreeSpin()) +
                     " is in the future; it counts as now");
        // Stored, not just used for this frame, so the cooldown runs down from this moment instead
        // of restarting on each update.
        GameState::Settings->SetLastFreeSpin(now);
    }
    // Read again because the correction above may have changed it.
    const auto last = GameState::Settings->GetLastFreeSpin();
    // A remote value out of all reason must not overflow the time arithmetic.
    double hours = MyRemoteConfig::FreeSpinCooldownHours();
    // Must come before the rounding below, which has no defined result for a value that is not a
    // number. Such values, infinity and negatives all mean no wait, whereas a merely huge finite
    // value is cut to the maximum.
    if (!std::isfinite(hours) || hours < 0) hours = 0;
    hours = std::min(hours, kMaxCooldownHours);
    // Fractions of an hour survive: 1.5 hours becomes 5400000 ms. The longest allowed cooldown is
    // about 3.15e12 ms, well within 64 bits.
    const auto cooldown = std::chrono::milliseconds(std::llround(hours * 3600.0 * 1000.0));
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>((now - cooldown) - last);
    if (span.count() < 0) {
        if (mSpinTimeText) mSpinTimeText->SetText(FormatSpinCountdown(span));
        if (mFreeSpinButton) mFreeSpinButton->SetInteractable(false);
    } else {
        if (mSpinTimeText) mSpinTimeText->SetText("");
        const bool bannerVisible = BJBanner && BJBanner->IsVisible();
        // While the banner is up the button keeps its present state; a later frame enables it once
        // the banner has gone.
        if (mFreeSpinButton && !bannerVisible) mFreeSpinButton->SetInteractable(true);
    }
}

// Works only until the first hand is played, after which the credit belongs to the player. If the
// hand count was dropped, a zero does not prove a new player, so the credit is left alone.
void MainMenu::ApplyStartingCredit() {
    auto& settings = GameState::Settings;
    if (!settings || settings->GetLifeTimeHandPlayed() != 0 || UserSettings::HandCountWasDropped()) return;
    // Coins gained before the first hand (purchases, wheel wins, free refills) are
    // kept apart from the starting credit, so only the starting part follows the
    // remote value.
    const double earned = settings->GetCoinsEarnedBeforeFirstHand();
    // With 1000 starting coins and 250 earned the target is 1250; if the remote value becomes 2000
    // it moves to 2250 and the earned 250 is kept.
    const double target = MyRemoteConfig::StartingCoins() + earned;
    // A remote value that is not a number never replaces the credit.
    if (!std::isfinite(target)) return;
    // Compared in the stored form, so a value a float cannot hold exactly does not
    // make the rule fire again on every frame.
    if (Encodings::ToStoredFloat(settings->GetCredit()) == Encodings::ToStoredFloat(target)) return;
    Log::Info("PLIM: No hand played yet, Setting credit acroding to remote config to: " +
              Encodings::FormatGeneral(target));
    // Sets the whole credit instead of adding a difference, so repeated runs settle on one amount.
    settings->SetCredit(target);
}

// The mode and deal state are global and must be written before the scene loads, so that the new
// game does not begin with values left by an earlier one.
void MainMenu::LoadGame(const std::string& mode) {
    GameState::GameMode = mode;
    GameState::DealButtonState = DealButtonState::Deal;
    AnalyticsEngine::LogEnterScreen(mode);
    engine::SceneManager::LoadScene(Consts::Scenes::GamePlay);
}

void MainMenu::LoadPracticeGame() { LoadGame(Consts::GameMode::Practice); }
void MainMenu::LoadThreeMinutesGame() { LoadGame(Consts::GameMode::ThreeMinutes); }
void MainMenu::LoadTenMinutesGame() { LoadGame(Consts::GameMode::TenMinutes); }

// Like the other screen handlers below, this logs and loads the same scene constant, with the log
// entry made before the scene change is requested.
void MainMenu::LoadPrefences() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::Preferences);
    engine::SceneManager::LoadScene(Consts::Scenes::Preferences);
}

void MainMenu::LoadLeaderboard() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::Leaderboard);
    engine::SceneManager::LoadScene(Consts::Scenes::Leaderboard);
}

void MainMenu::LoadStrategyChart() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::StrategyChart);
    engine::SceneManager::LoadScene(Consts::Scenes::StrategyChart);
}

void MainMenu::LoadReview() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::Review);
    engine::SceneManager::LoadScene(Consts::Scenes::Review);
}

void MainMenu::LoadStore() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::Store);
    engine::SceneManager::LoadScene(Consts::Scenes::Store);
}

// Does not look at the time itself; it relies on UpdateFreeSpin keeping the button disabled during
// the cooldown.
void MainMenu::LoadFreeWheel() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::FreeWheel);
    engine::SceneManager::LoadScene(Consts::Scenes::FreeWheel);
}

void MainMenu::RateUs() {
    engine::Services::DeviceInfo().OpenURL(BuildSettings::AppStorePageUrl);
    AnalyticsEngine::RateUsClicked("mainmenu");
}

void MainMenu::ShareApp() {
    // The share text ends in a line break, so the store page address stands on its own line.
    engine::Services::Share().Share(kShareSubject, kShareTitle, kShareText + BuildSettings::AppStorePageUrl);
}

// Start hides this handler's button by looking up the object name "QuiteGame", spelled as in the
// layout; a rename must change both places.
void MainMenu::QuiteGame() { engine::Services::DeviceInfo().Quit(); }

// Serves both the switch to TV mode and the banner's OnHide event, which would otherwise leave the
// focus without a button.
void MainMenu::SelectFirstButton() {
    if (!mFirstButton) return;
    if (auto* events = engine::EventSystem::Current()) events->SetSelectedGameObject(&mFirstButton->gameObject());
}

void MainMenu::FBLogin() {
    auto& facebook = engine::Services::Facebook();
    const bool loggedIn = facebook.IsLoggedIn();
    Log::Info(std::string("PLIM: Facebook Already LogedIn? ") + Encodings::FormatBool(loggedIn));
    if (loggedIn) {
        // The name may have come from Facebook through GetFacebookInfo, so logging out replaces
        // it. Without an engine the logout still goes ahead.
        if (GameState::mVaultryEngine) GameState::mVaultryEngine->GenerateNewRandomUsername();
        facebook.LogOut();
        return;
    }
    // The callback is static and carries no pointer to this menu, so the player may leave the
    // screen while the login is open.
    facebook.LogInWithReadPermissions({"public_profile"}, &MainMenu::OnFacebookLogin);
}

void MainMenu::OnFacebookLogin(const engine::FacebookLoginResult& /*result*/) {
    auto& facebook = engine::Services::Facebook();
    // Asks the client for its state instead of reading the result, so a cancelled and a failed
    // login end the same way, with the name unchanged.
    if (!facebook.IsLoggedIn()) {
        Log::Info("PLIM: User cancelled login");
        return;
    }
    for (const auto& permission : facebook.CurrentPermissions()) Log::Info(permission);
    facebook.API("/me?fields=id,name,email", engine::HttpMethod::GET, &MainMenu::GetFacebookInfo);
}

void MainMenu::GetFacebookInfo(const engine::FacebookGraphResult& result) {
    try {
        if (!result.Error.empty()) {
            Log::Info(result.Error);
            return;
        }
        const auto& fields = result.ResultDictionary;
        // Fields can be missing from an answer, for instance when a permission was not granted, so
        // each is looked up and skipped if absent.
        for (const char* key : {"id", "name", "email"}) {
            if (auto it = fields.find(key); it != fields.end()) Log::Info(it->second);
        }
        // An answer without a name, or one that arrives when no engine exists, leaves the current
        // username in place.
        if (auto it = fields.find("name"); it != fields.end() && GameState::mVaultryEngine) {
            GameState::mVaultryEngine->UpdateUsername(it->second);
        }
    } catch (const std::exception&) {
        // A malformed answer changes nothing; the player keeps the current name.
    }
}
