/*
 * Start writes the texts that come from the remote configuration once; each Update then rewrites
 * the countdown and works out whether the free refill is still cooling down. FreeRefill credits
 * the coins and records the time through the player's settings, while UpdateFreeCoinsButton takes
 * the last time from local storage and blocks or frees the button. Purchases are not credited
 * here: their results arrive only to be shown in the alert. The layout must set the widget
 * pointers before Start runs; of those used here, only TimeToWatchAdAgain may be null.
 */
#include "store/StoreController.h"

#include <algorithm>
#include <cmath>

#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "player/AnalyticsEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/TextFormat.h"
#include "screens/GenericAlert.h"
#include "store/Purchaser.h"

namespace {
// Whole number with at least two digits; a minus sign goes before the padding.
std::string Pad2(long long value) { return TextFormat::TwoDigits(value); }

// The time-of-day fields of a local time.
std::chrono::hh_mm_ss<std::chrono::milliseconds> TimeOfDay(engine::LocalTime t) {
    const auto day = std::chrono::floor<std::chrono::days>(t);
    return std::chrono::hh_mm_ss<std::chrono::milliseconds>(t - day);
}
}  // namespace

std::string StoreController::SceneName() const { return Consts::Scenes::Store; }

std::string StoreController::GetNowCoinsString(long long coins) {
    const std::string digits = std::to_string(coins < 0 ? -coins : coins);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 25100 gets it before index 2 and becomes 25,100. The i > 0 test keeps 100000 from
        // starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return (coins < 0 ? "-" : "") + grouped + " Coins";
}

std::string StoreController::CountdownText(engine::LocalTime now) {
    const auto tod = TimeOfDay(now);
    // Subtracting from 23, 59 and 59 counts down to the day's last second, so no field borrows
    // from another: 14:37:05 gives 9:22:54, and 23:59:59 gives 0:00:00.
    return TextFormat::Fill("{0}:{1}:{2}", {std::to_string(23 - tod.hours().count()), Pad2(59 - tod.minutes().count()),
                                            Pad2(59 - tod.seconds().count())});
}

std::string StoreController::CooldownText(std::chrono::milliseconds elapsed, float cooldownMinutes) {
    using namespace std::chrono;
    const long long totalSeconds = duration_cast<seconds>(elapsed).count();
    if (cooldownMinutes >= 60.0f && std::isfinite(cooldownMinutes)) {
        // An hour or more: the time left with its hours, and whole days in front.
        const long long left = std::max(
            0LL, std::llround(std::ceil(static_cast<double>(cooldownMinutes) * 60.0)) - 1 - std::max(0LL, totalSeconds));
        // The second taken off above matches the 59 of the short form, so 90 minutes with nothing
        // elapsed leave 5399 seconds, shown as 1:29:59, and 1500 minutes show as 1d 0:59:59. A
        // negative elapsed time counts as zero.
        const long long days = left / 86400;
        return (days > 0 ? std::to_string(days) + "d " : std::string()) + std::to_string((left / 3600) % 24) + ":" +
               Pad2((left / 60) % 60) + ":" + Pad2(left % 60);
    }
    // Only the minutes and seconds parts of the span count (truncated toward zero).
    const long long minutesPart = (totalSeconds / 60) % 60;
    const long long secondsPart = totalSeconds % 60;
    // One minute is taken off because the seconds count down from 59: a 5 minute cooldown after 80
    // seconds gives 5 - 1 - 1 = 3 and 59 - 20 = 39, shown as 03:39.
    const double minutes = static_cast<double>(cooldownMinutes) - 1.0 - static_cast<double>(minutesPart);
    return Pad2(std::lround(minutes)) + ":" + Pad2(59 - secondsPart);
}

void StoreController::Start() {
    SceneController::Start();
    engine::Log::Info("PLIM: Store Multipiler: " + Encodings::FormatGeneral(MyRemoteConfig::StoreMoreCoinsPercent()));
    mItem1NowText->SetText(GetNowCoinsString(MyRemoteConfig::MiniPackageCoins()));
    mItem2NowText->SetText(GetNowCoinsString(MyRemoteConfig::StandardPackageCoins()));
    mItem3NowText->SetText(GetNowCoinsString(MyRemoteConfig::AdvancePackageCoins()));
    mItem4NowText->SetText(GetNowCoinsString(MyRemoteConfig::GoldPackageCoins()));
    Purchaser::ResetProductList();
    mMoreCoinsTitle->SetText(
        TextFormat::Fill("{0}% More Coins!!", {Encodings::FormatGeneral(MyRemoteConfig::StoreMoreCoinsPercent())}));

    // No advertisement exists here: the button says what a press grants, the
    // refill of NoAdFreeCoins, whichever way the store is configured.
    const double amount = static_cast<double>(MyRemoteConfig::NoAdFreeCoins());
    mAdFreeCoinsLine1->SetText("");
    mAdFreeCoinsLine2->SetText(GetNowCoinsString(static_cast<long long>(std::nearbyint(amount))));
    // Ad watching is tested first, so it decides when both switches are on; UpdateFreeCoinsButton
    // chooses the cooldown by the same switch.
    if (MyRemoteConfig::AllowAdWatch()) {
        engine::Log::Info("PLIM: Store configured to AllowShowAd");
        mWatchAdButton->gameObject().SetActive(true);
        mAdFreeCoinsLine3->SetText("Free");
    } else if (MyRemoteConfig::AllowFreeCoins()) {
        engine::Log::Info("PLIM: Store configured to AllowFreeSpin");
        mWatchAdButton->gameObject().SetActive(true);
        mAdFreeCoinsLine3->SetText("Free");
    } else {
        engine::Log::Info("PLIM: Store configured to NOT AllowShowAd or AllowFreeSpin");
        mWatchAdButton->gameObject().SetActive(false);
    }
}

void StoreController::Update() {
    mTimeText->SetText(CountdownText(engine::Clock::Now()));
    UpdateFreeCoinsButton();
}

void StoreController::UpdateFreeCoinsButton() {
    const engine::LocalTime now = engine::Clock::Now();
    const std::string stored = engine::LocalStorage::Current().GetString(Consts::StorageKeys::LastTimeWatchedAd);
    // A time that is missing or does not parse counts as a refill one month ago, which leaves the
    // button free for any shorter cooldown.
    engine::LocalTime last = Encodings::ParseDateTime(stored).value_or(Encodings::AddMonths(now, -1));
    if (last > now && GameState::Settings) {
        // A clock set back (or a hand-edited time) must not lock the refill for years.
        engine::Log::Warning("PLIM: The last free refill " + stored + " is in the future; it counts as now");
        GameState::Settings->SetLastTimeShowAd(now);
        // The rest of this call uses the corrected time too, so the player waits one full cooldown
        // from now.
        last = now;
    }
    const float c = MyRemoteConfig::AllowAdWatch() ? MyRemoteConfig::AdCooldownMinutes()
                                                   : MyRemoteConfig::NoAdFreeCoinsCooldownMinutes();
    const auto cooldown = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double, std::ratio<60>>(static_cast<double>(c)));
    // The wait ends at the exact moment the cooldown has passed: 5 minutes after a refill at
    // 12:00:00, the button is blocked at 12:04:59 and free at 12:05:00.
    const bool waits = last > now - cooldown;
    mWatchAdButton->SetInteractable(!waits);
    if (TimeToWatchAdAgain == nullptr) return;
    if (!waits) {
        TimeToWatchAdAgain->gameObject().SetActive(false);
        return;
    }
    TimeToWatchAdAgain->gameObject().SetActive(true);
    if (auto* label = TimeToWatchAdAgain->GetComponentInChildren<engine::Text>(true))
        label->SetText(CooldownText(std::chrono::duration_cast<std::chrono::milliseconds>(now - last), c));
}

// Does not test the cooldown: the button's interactable state, set by UpdateFreeCoinsButton, is
// the gate, so another caller would have to test it first. Needs GameState::Settings. The credit
// is added before the alert because the alert quotes the new total.
void StoreController::FreeRefill() {
    const float coins = MyRemoteConfig::NoAdFreeCoins();
    AnalyticsEngine::FreeRefill(coins);
    GameState::Settings->AddWinningToCredit(coins);
    GameState::Settings->SetLastTimeShowAd(engine::Clock::Now());
    mOnBuyFinishedAlert->Show(
        "Coins Added!",
        TextFormat::Fill("You got {0} free coins!\nYou now have total of {1} coins.",
                         {Encodings::FormatGeneral(coins), Encodings::FormatGeneral(GameState::Settings->GetCredit())}),
        mBackButton);
}

void StoreController::ShowStoreNotReady() {
    mOnBuyFinishedAlert->Show("Store Not Ready", "The store is still starting.\nPlease try again in a moment.",
                              mBackButton);
}

// Only reports. The total is read from the settings, so the coins must be credited before this
// runs; a success without a package is shown as 0 coins.
void StoreController::ShowPurchaseComplitedAlert(const PlimIAP* iap, bool issuccess) {
    engine::Log::Info("PLIM: ABout to show purchase complited alert!");
    if (!issuccess) {
        mOnBuyFinishedAlert->Show("Purchase Failed!", "Please try again later.", mBackButton);
        return;
    }
    const double coins = iap != nullptr ? iap->Coins : 0.0;
    mOnBuyFinishedAlert->Show(
        "Purchase Complited!",
        TextFormat::Fill("You have complited the purchase of {0} Coins.\nYou now have total of {1} coins.",
                         {Encodings::FormatGeneral(coins), Encodings::FormatGeneral(GameState::Settings->GetCredit())}),
        mBackButton);
}

void StoreController::Show() {
    AnalyticsEngine::LogStorePopup();
    gameObject().SetActive(true);
    if (AndroidTvChecker::IsAndroidOrFireTv()) {
        for (auto* button : gameObject().GetComponentsInChildren<engine::Button>(false)) {
            button->Select();
            break;
        }
    }
}

void StoreController::Hide() {
    gameObject().SetActive(false);
    // Raised once the panel is inactive, so listeners already find it closed.
    OnHide.Raise();
}
