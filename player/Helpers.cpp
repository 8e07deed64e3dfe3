/*
 * Fetches the remote configuration and copies it into MyRemoteConfig. FetchRemoteConfig starts the
 * request and returns; its completion activates the fetched set and walks a fixed table that pairs
 * a key with a small function converting and storing the value. The table's order matters, because
 * the walk stops at the first entry that throws and the settings after it stay as they were.
 * Without a cloud service nothing is fetched and MyRemoteConfig keeps its values.
 */
#include "player/Helpers.h"

#include <exception>
#include <string>

#include "platform/CloudService.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "player/Encodings.h"
#include "player/MyRemoteConfig.h"

namespace {
using engine::ConfigValue;
using engine::Log;

// The remote keys in the order the fetch applies them; each entry sets its
// value and logs it (micropack_sku is not logged).
struct RemoteKey {
    const char* key;
    // A plain function pointer is enough because the lambdas in the table capture nothing. An
    // entry reports an unusable value by throwing, which ApplyFetchedValues catches.
    void (*apply)(const ConfigValue& value);
};

const RemoteKey kRemoteKeys[] = {
    {"ad_watch_free_coins",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetAdWatchFreeCoins(v.DoubleValue());
         // The log line reads the value back through the getter, so it shows what the game will
         // use rather than what was fetched.
         Log::Info("PLIM: AdWatchFreeCoins: " + Encodings::FormatGeneral(MyRemoteConfig::AdWatchFreeCoins()));
     }},
    {"free_spin_cooldown_hours",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetFreeSpinCooldownHours(v.DoubleValue());
         Log::Info("PLIM: FreeSpinCooldownHours: " + Encodings::FormatGeneral(MyRemoteConfig::FreeSpinCooldownHours()));
     }},
    {"store_more_coins_percent",
     [](const ConfigValue& v) {
         // This setter also recomputes the coin packages and can throw PromotionError. With 15
         // percent the 550 package would become 632.5, so the walk ends here: the two keys above
         // are applied, the percentage itself is already stored, and allow_ad_watch and the keys
         // below it keep their values.
         MyRemoteConfig::SetStoreMoreCoinsPercent(v.DoubleValue());
         Log::Info("PLIM: StoreMoreCoinsPercent: " + Encodings::FormatGeneral(MyRemoteConfig::StoreMoreCoinsPercent()));
     }},
    {"allow_ad_watch",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetAllowAdWatch(v.BooleanValue());
         Log::Info("PLIM: AllowAdWatch: " + Encodings::FormatBool(MyRemoteConfig::AllowAdWatch()));
     }},
    {"allow_free_spins",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetAllowFreeSpins(v.BooleanValue());
         Log::Info("PLIM: AllowFreeSpins: " + Encodings::FormatBool(MyRemoteConfig::AllowFreeSpins()));
     }},
    {"starting_coins",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetStartingCoins(v.DoubleValue());
         Log::Info("PLIM: StartingCoins: " + Encodings::FormatGeneral(MyRemoteConfig::StartingCoins()));
     }},
    {"micropack_coins",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetMicroPackCoins(v.DoubleValue());
         Log::Info("PLIM: MicroPackCoins: " + Encodings::FormatGeneral(MyRemoteConfig::MicroPackCoins()));
     }},
    {"micropack_sku", [](const ConfigValue& v) { MyRemoteConfig::SetMicroPackSKUAndPrice(v.StringValue()); }},
    {"ad_cooldown_minutes",
     [](const ConfigValue& v) {
         // Read as a whole number and then held as a float, which is exact up to 16,777,216.
         MyRemoteConfig::SetAdCooldownMinutes(static_cast<float>(v.LongValue()));
         Log::Info("PLIM: AdCooldownMinutes: " + Encodings::FormatGeneralFloat(MyRemoteConfig::AdCooldownMinutes()));
     }},
    {"no_ad_free_coins",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetNoAdFreeCoins(static_cast<float>(v.LongValue()));
         Log::Info("PLIM: NoAdFreeCoins: " + Encodings::FormatGeneralFloat(MyRemoteConfig::NoAdFreeCoins()));
     }},
    {"allow_free_coins",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetAllowFreeCoins(v.BooleanValue());
         Log::Info("PLIM: AllowFreeCoins: " + Encodings::FormatBool(MyRemoteConfig::AllowFreeCoins()));
     }},
    {"no_ad_free_coins_cooldown_minutes",
     [](const ConfigValue& v) {
         MyRemoteConfig::SetNoAdFreeCoinsCooldownMinutes(static_cast<float>(v.LongValue()));
         Log::Info("PLIM: NoAdFreeCoinsCooldownMinutes: " +
                   Encodings::FormatGeneralFloat(MyRemoteConfig::NoAdFreeCoinsCooldownMinutes()));
     }},
};

// Applies the keys in order; the first value that cannot be read (or a promotion
// that is not whole) ends it there, and the key is logged so that a file missing
// a key does not fail unnoticed.
void ApplyFetchedValues(const engine::CloudService& cloud) {
    for (const RemoteKey& entry : kRemoteKeys) {
        // Declared outside the try block because the handler still asks it whether there was a
        // value at all.
        const ConfigValue value = cloud.GetValue(entry.key);
        try {
            entry.apply(value);
        } catch (const std::exception& e) {
            const std::string why = value.HasValue() ? e.what() : "no value";
            Log::Warning(std::string("PLIM: Remote config stopped at key \"") + entry.key + "\" (" + why +
                         "); the keys after it keep their values");
            return;
        }
    }
}
}  // namespace

void Helpers::FetchRemoteConfig() {
    Log::Info("PLIM: About to fetch remote config");
    if (!engine::Services::HasCloud()) return;
    // The lambda captures nothing, so it does not matter how long after this function's return it
    // runs; it looks the cloud service up again for itself.
    engine::Services::Cloud().FetchAsync([](const engine::FetchTask& task) {
        Log::Info(std::string("PLIM: Finished fetching remote config. Canceled: ") +
                  Encodings::FormatBool(task.IsCanceled) + " Faulted: " + Encodings::FormatBool(task.IsFaulted));
        if (task.IsFaulted)
            for (const auto& message : task.InnerExceptionMessages) Log::Info("PLIM: Exception: " + message);
        engine::CloudService& cloud = engine::Services::Cloud();
        Log::Info(cloud.LastFetchStatus());
        // Activation has to come first: ApplyFetchedValues reads through GetValue, and the fetched
        // set must be in force by then.
        cloud.ActivateFetched();
        ApplyFetchedValues(cloud);
    });
}
