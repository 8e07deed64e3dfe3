/*
 * Holds the tunable values in one static record that fills itself with the built-in values on
 * first access. The accessors reach the record through V(), so no separate set-up call is needed.
 * Plain setters just store, but the promotion percentage also derives the four package amounts,
 * each of which must come out as a whole number of coins. The package setters are private, so
 * ordinary callers change those amounts only through the percentage.
 */
#include "player/MyRemoteConfig.h"

#include "player/Encodings.h"
#include "player/PromotionError.h"

// Creates the record on the first call and hands out the same reference afterwards. The flag is a
// plain static with no locking of its own, which relies on the main-thread rule.
MyRemoteConfig::Values& MyRemoteConfig::V() {
    static Values values;
    static bool initialised = false;
    if (!initialised) {
        // Must be set before the call below. SetInitialValues comes back into V(), and with the
        // flag still false the two would call each other without end.
        initialised = true;
        SetInitialValues();
    }
    return values;
}

void MyRemoteConfig::SetInitialValues() {
    Values& v = V();
    v.mStoreMoreCoins = 0;
    v.AdWatchFreeCoins = 100;
    v.FreeSpinCooldownHours = 12;
    // Goes through the setter so that the package amounts are filled too. At 100 percent they
    // double: 1100, 2000, 4500 and 25100.
    SetStoreMoreCoinsPercent(100);
    v.AllowAdWatch = true;
    v.AllowFreeSpins = true;
    v.StartingCoins = 100;
    v.AdCooldownMinutes = 3;
    v.NoAdFreeCoins = 50;
    v.AllowFreeCoins = true;
    v.NoAdFreeCoinsCooldownMinutes = 5;
    v.MicroPackCoins = 1000;
    v.MicroPackSKUAndPrice = "micro_0.99";
}

// If this is the first access, V() fills the record and this call then writes the same values
// again.
void MyRemoteConfig::ResetForTests() { SetInitialValues(); }

double MyRemoteConfig::AdWatchFreeCoins() { return V().AdWatchFreeCoins; }
void MyRemoteConfig::SetAdWatchFreeCoins(double value) { V().AdWatchFreeCoins = value; }
double MyRemoteConfig::FreeSpinCooldownHours() { return V().FreeSpinCooldownHours; }
void MyRemoteConfig::SetFreeSpinCooldownHours(double value) { V().FreeSpinCooldownHours = value; }
double MyRemoteConfig::StoreMoreCoinsPercent() { return V().mStoreMoreCoins; }

void MyRemoteConfig::SetStoreMoreCoinsPercent(double value) {
    V().mStoreMoreCoins = value;
    // The base amounts are fixed here and every conversion starts from them, so setting a
    // percentage twice does not compound. At 10 percent they become 605, 1100, 2475 and 13805.
    SetMiniPackageCoins(ConvertCoinsAfterPromotion(550, value));
    SetStandardPackageCoins(ConvertCoinsAfterPromotion(1000, value));
    SetAdvancePackageCoins(ConvertCoinsAfterPromotion(2250, value));
    SetGoldPackageCoins(ConvertCoinsAfterPromotion(12550, value));
}

bool MyRemoteConfig::AllowAdWatch() { return V().AllowAdWatch; }
void MyRemoteConfig::SetAllowAdWatch(bool value) { V().AllowAdWatch = value; }
bool MyRemoteConfig::AllowFreeSpins() { return V().AllowFreeSpins; }
void MyRemoteConfig::SetAllowFreeSpins(bool value) { V().AllowFreeSpins = value; }
double MyRemoteConfig::StartingCoins() { return V().StartingCoins; }
void MyRemoteConfig::SetStartingCoins(double value) { V().StartingCoins = value; }
double MyRemoteConfig::MicroPackCoins() { return V().MicroPackCoins; }
void MyRemoteConfig::SetMicroPackCoins(double value) { V().MicroPackCoins = value; }
std::string MyRemoteConfig::MicroPackSKUAndPrice() { return V().MicroPackSKUAndPrice; }
void MyRemoteConfig::SetMicroPackSKUAndPrice(const std::string& value) { V().MicroPackSKUAndPrice = value; }
float MyRemoteConfig::AdCooldownMinutes() { return V().AdCooldownMinutes; }
void MyRemoteConfig::SetAdCooldownMinutes(float value) { V().AdCooldownMinutes = value; }
float MyRemoteConfig::NoAdFreeCoins() { return V().NoAdFreeCoins; }
void MyRemoteConfig::SetNoAdFreeCoins(float value) { V().NoAdFreeCoins = value; }
bool MyRemoteConfig::AllowFreeCoins() { return V().AllowFreeCoins; }
void MyRemoteConfig::SetAllowFreeCoins(bool value) { V().AllowFreeCoins = value; }
float MyRemoteConfig::NoAdFreeCoinsCooldownMinutes() { return V().NoAdFreeCoinsCooldownMinutes; }
void MyRemoteConfig::SetNoAdFreeCoinsCooldownMinutes(float value) { V().NoAdFreeCoinsCooldownMinutes = value; }

std::int32_t MyRemoteConfig::MiniPackageCoins() { return V().MiniPackageCoins; }
std::int32_t MyRemoteConfig::StandardPackageCoins() { return V().StandardPackageCoins; }
std::int32_t MyRemoteConfig::AdvancePackageCoins() { return V().AdvancePackageCoins; }
std::int32_t MyRemoteConfig::GoldPackageCoins() { return V().GoldPackageCoins; }
void MyRemoteConfig::SetMiniPackageCoins(std::int32_t value) { V().MiniPackageCoins = value; }
void MyRemoteConfig::SetStandardPackageCoins(std::int32_t value) { V().StandardPackageCoins = value; }
void MyRemoteConfig::SetAdvancePackageCoins(std::int32_t value) { V().AdvancePackageCoins = value; }
void MyRemoteConfig::SetGoldPackageCoins(std::int32_t value) { V().GoldPackageCoins = value; }

// Adds the percentage to the base amount: 550 at 10 percent is 55 + 550 = 605. The 550 package
// gains 5.5 coins per percent, so an odd whole percentage such as 15 gives 632.5 and throws.
std::int32_t MyRemoteConfig::ConvertCoinsAfterPromotion(std::int32_t original, double multiplier) {
    const double amount = multiplier / 100 * original + original;
    // Through the general text form, which absorbs rounding error a few units in
    // the last place below a whole number.
    const std::string text = Encodings::FormatGeneral(amount);
    if (auto whole = Encodings::ParseInt32(text)) return *whole;
    throw PromotionError("The promoted amount " + text + " of the package of " + std::to_string(original) +
                         " coins is not a whole number.");
}
