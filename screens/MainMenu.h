#pragma once
// The hub screen: starts the three game modes, opens the other screens, rates
// and shares the app, logs in to and out of Facebook, quits. Every frame it shows
// the name, the credit and the free-spin countdown, enters TV mode on the first
// directional input, starts the remote-configuration fetch once the service is
// ready, and brings a new player's starting credit in line with the remote value.

#include <chrono>
#include <string>

#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/FacebookClient.h"
#include "platform/Text.h"
#include "screens/SceneController.h"

class BJBanner;

class MainMenu : public SceneController {
public:
    // Set in the layout.
    std::string mNames;  // the names list resource, one name a line
    engine::Text* mUsernameText = nullptr;
    engine::Text* mMoneyText = nullptr;
    engine::Button* mFirstButton = nullptr;
    engine::Text* mSpinTimeText = nullptr;
    engine::Button* mFreeSpinButton = nullptr;
    engine::Button* LoginButton = nullptr;
    ::BJBanner* BJBanner = nullptr;

    bool mRemoteConfigFetched = false;

    std::string SceneName() const override;

    void Start() override;
    void Update() override;

    // Button handlers.
    void LoadPracticeGame();
    void LoadThreeMinutesGame();
    void LoadTenMinutesGame();
    void LoadPrefences();
    void LoadLeaderboard();
    // The coach's review of mistakes and progress.
    void LoadReview();
    void LoadStrategyChart();
    void LoadStore();
    void LoadFreeWheel();
    void RateUs();
    void ShareApp();
    void QuiteGame();
    void FBLogin();
    void SelectFirstButton();

    // The Graph answer to "/me?fields=id,name,email". It needs nothing of the
    // screen, so an answer that arrives after the menu was left is still handled.
    static void GetFacebookInfo(const engine::FacebookGraphResult& result);

    // The countdown label for a span of (now - cooldown) - last spin that is
    // negative: "{0}:{1}:{2}" of its hours (whole days dropped), minutes and seconds.
    static std::string FormatSpinCountdown(std::chrono::milliseconds span);

    // Longer cooldowns count as this (a century).
    static constexpr double kMaxCooldownHours = 24.0 * 365.0 * 100.0;

    static constexpr const char* kShareSubject = "Vantorel";
    static constexpr const char* kShareTitle = "Vantorel";
    static constexpr const char* kShareText = "The best video poker trainer. free to download and play\n";

private:
    void LoadGame(const std::string& mode);
    void ShowName();
    void ShowCredit();
    void EnterTvModeOnDirectionalInput();
    void FetchRemoteConfigOnce();
    void ShowLoginCaption();
    void UpdateFreeSpin();
    void ApplyStartingCredit();

    static void OnFacebookLogin(const engine::FacebookLoginResult& result);
};
