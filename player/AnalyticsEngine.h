#pragma once
// One-line analytics reports. Every operation does nothing until the cloud
// service has reported itself ready (StartUp::IsCloudmereInitilized); reports made
// before that are dropped, not queued.

#include <cstdint>
#include <string>

class AnalyticsEngine {
public:
    static void LogHandPlayed();
    static void LogEnterScreen(const std::string& screenName);
    static void LogStorePopup();
    static void LogBuyClicked(const std::string& productid);
    static void SetDeviceType(const std::string& device);
    static void SetUserBet(const std::string& bet);
    static void SetUserCoins(const std::string& coins);
    static void SetUsername(const std::string& username);
    static void SetUserHandPlayed(const std::string& handplayed);
    static void PostToFacebookStarted(const std::string& hand);
    static void PostToFacebookSuccess();
    static void PostToFacebookFailed();
    static void PostToFacebookSuggested();
    static void FreeWheelSpin(std::int32_t win);
    static void RateUsPopupShown();
    static void RateUsClicked(const std::string& screen);
    static void FreeRefill(float coins);
    static void OutOfCoins();
};
