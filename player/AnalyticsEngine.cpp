/*
 * Turns game happenings into events and user properties on the cloud service. Each method asks
 * Ready for the service on every call, so callers need no checks of their own and reporting begins
 * as soon as both of its conditions hold.
 */
#include "player/AnalyticsEngine.h"

#include "platform/CloudService.h"
#include "platform/Services.h"
#include "player/GameState.h"
#include "player/StartUp.h"

namespace {
// The service, or null while reports are to be dropped.
engine::CloudService* Ready() {
    if (!StartUp::IsCloudmereInitilized) return nullptr;
    // Cloud() returns a reference, which cannot express absence, so a missing service has to
    // become null here.
    if (!engine::Services::HasCloud()) return nullptr;
    return &engine::Services::Cloud();
}
}  // namespace

void AnalyticsEngine::LogHandPlayed() {
    // The mode is read at the moment of the call, so report the hand before GameMode changes.
    if (auto* s = Ready()) s->LogEvent("hand_played", "gametype", engine::AnalyticsValue{GameState::GameMode});
}
void AnalyticsEngine::LogEnterScreen(const std::string& screenName) {
    if (auto* s = Ready()) s->SetCurrentScreen(screenName, "");
}
void AnalyticsEngine::LogStorePopup() {
    if (auto* s = Ready()) s->LogEvent("store_popup");
}
void AnalyticsEngine::LogBuyClicked(const std::string& productid) {
    if (auto* s = Ready()) s->LogEvent("buy_clicked", "productid", engine::AnalyticsValue{productid});
}
void AnalyticsEngine::SetDeviceType(const std::string& device) {
    if (auto* s = Ready()) s->SetUserProperty("device_type", device);
}
void AnalyticsEngine::SetUserBet(const std::string& bet) {
    // Bet, coins and hands played arrive as finished text; their number format is up to the
    // caller.
    if (auto* s = Ready()) s->SetUserProperty("bet", bet);
}
void AnalyticsEngine::SetUserCoins(const std::string& coins) {
    if (auto* s = Ready()) s->SetUserProperty("coins", coins);
}
void AnalyticsEngine::SetUsername(const std::string& username) {
    // Sets the service's user id, not a named property like the setters around it.
    if (auto* s = Ready()) s->SetUserId(username);
}
void AnalyticsEngine::SetUserHandPlayed(const std::string& handplayed) {
    // This property shares its name with the event sent by LogHandPlayed, but the two are set
    // separately.
    if (auto* s = Ready()) s->SetUserProperty("hand_played", handplayed);
}
void AnalyticsEngine::PostToFacebookStarted(const std::string& hand) {
    // The hand's text is sent under "rank"; the success and failure events carry no parameter.
    if (auto* s = Ready()) s->LogEvent("post_hand_facebook_started", "rank", engine::AnalyticsValue{hand});
}
void AnalyticsEngine::PostToFacebookSuccess() {
    if (auto* s = Ready()) s->LogEvent("post_hand_facebook_success");
}
void AnalyticsEngine::PostToFacebookFailed() {
    if (auto* s = Ready()) s->LogEvent("post_hand_facebook_failed");
}
void AnalyticsEngine::PostToFacebookSuggested() {
    if (auto* s = Ready()) s->LogEvent("post_hand_facebook_suggested");
}
void AnalyticsEngine::FreeWheelSpin(std::int32_t win) {
    if (auto* s = Ready()) s->LogEvent("free_wheel_spin", "win", engine::AnalyticsValue{win});
}
void AnalyticsEngine::RateUsPopupShown() {
    if (auto* s = Ready()) s->LogEvent("rateus_popup");
}
void AnalyticsEngine::RateUsClicked(const std::string& screen) {
    if (auto* s = Ready()) s->LogEvent("rateus_clicked", "screen", engine::AnalyticsValue{screen});
}
void AnalyticsEngine::FreeRefill(float coins) {
    // Widening a float to double is exact, so the reported amount is unchanged.
    if (auto* s = Ready()) s->LogEvent("free_refill", "coins", engine::AnalyticsValue{static_cast<double>(coins)});
}
void AnalyticsEngine::OutOfCoins() {
    if (auto* s = Ready()) s->LogEvent("out_of_coins");
}
