#pragma once
// The game's tunable values with their initial values from the remote values'
// catalogue (contract/RemoteValues.h); a remote configuration fetch
// (Helpers::FetchRemoteConfig, below) overwrites them. Nothing is stored: every launch
// starts from the initial values. Main thread only (the cloud service delivers
// the fetch completion there).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ConfigValue;
}

class MyRemoteConfig {
public:
    static double AdWatchFreeCoins();
    static void SetAdWatchFreeCoins(double value);
    static double FreeSpinCooldownHours();
    static void SetFreeSpinCooldownHours(double value);
    // Setting the promotion percentage recomputes the four package amounts, in the
    // order mini, standard, advance, gold; a result that is not a whole number
    // throws PromotionError after the percentage (and the packages converted
    // before the failing one) have been stored.
    static double StoreMoreCoinsPercent();
    static void SetStoreMoreCoinsPercent(double value);
    static bool AllowAdWatch();
    static void SetAllowAdWatch(bool value);
    static bool AllowFreeSpins();
    static void SetAllowFreeSpins(bool value);
    static double StartingCoins();
    static void SetStartingCoins(double value);
    static double MicroPackCoins();
    static void SetMicroPackCoins(double value);
    static std::string MicroPackSKUAndPrice();
    static void SetMicroPackSKUAndPrice(const std::string& value);
    static float AdCooldownMinutes();
    static void SetAdCooldownMinutes(float value);
    static float NoAdFreeCoins();
    static void SetNoAdFreeCoins(float value);
    static bool AllowFreeCoins();
    static void SetAllowFreeCoins(bool value);
    static float NoAdFreeCoinsCooldownMinutes();
    static void SetNoAdFreeCoinsCooldownMinutes(float value);

    static std::int32_t MiniPackageCoins();
    static std::int32_t StandardPackageCoins();
    static std::int32_t AdvancePackageCoins();
    static std::int32_t GoldPackageCoins();

    // Sets one remote key's value and, when `log`, logs it (micropack_sku is not
    // logged); false for a key the game does not read. Throws what the value's
    // typed read throws, and PromotionError.
    static bool Apply(std::string_view key, const engine::ConfigValue& value, bool log = true);
    // The keys Apply knows.
    static std::vector<std::string> AppliedKeys();

    // Tests and scripts only: back to the initial values.
    static void ResetForTests();

private:
    friend class MyRemoteConfigTestAccess;
    static void SetMiniPackageCoins(std::int32_t value);
    static void SetStandardPackageCoins(std::int32_t value);
    static void SetAdvancePackageCoins(std::int32_t value);
    static void SetGoldPackageCoins(std::int32_t value);
    static std::int32_t ConvertCoinsAfterPromotion(std::int32_t original, double multiplier);
    static void SetInitialValues();

    struct Values {
        double mStoreMoreCoins = 0;
        double AdWatchFreeCoins = 0;
        double FreeSpinCooldownHours = 0;
        bool AllowAdWatch = false;
        bool AllowFreeSpins = false;
        double StartingCoins = 0;
        double MicroPackCoins = 0;
        std::string MicroPackSKUAndPrice;
        float AdCooldownMinutes = 0;
        float NoAdFreeCoins = 0;
        bool AllowFreeCoins = false;
        float NoAdFreeCoinsCooldownMinutes = 0;
        std::int32_t MiniPackageCoins = 0;
        std::int32_t StandardPackageCoins = 0;
        std::int32_t AdvancePackageCoins = 0;
        std::int32_t GoldPackageCoins = 0;
    };
    static Values& V();
};

class Helpers {
public:
    // Starts a remote-configuration fetch and returns at once; the completion,
    // delivered on the main thread, activates the fetched set and applies it to
    // MyRemoteConfig key by key. A value that cannot be read as its type, or a
    // promotion that is not whole, ends the application at that key, and the
    // key is logged as a warning.
    static void FetchRemoteConfig();
};
