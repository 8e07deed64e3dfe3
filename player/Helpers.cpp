#include "player/Helpers.h"

#include <exception>
#include <string>

#include "platform/CloudService.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "player/Encodings.h"
#include "player/MyRemoteConfig.h"

namespace {
using engine::Log;

void ApplyFetchedValues(engine::CloudService& cloud) {
    auto value = [&cloud](const char* key) { return cloud.GetValue(key); };
    MyRemoteConfig::SetAdWatchFreeCoins(value("ad_watch_free_coins").DoubleValue());
    Log::Info("PLIM: AdWatchFreeCoins: " + Encodings::FormatGeneral(MyRemoteConfig::AdWatchFreeCoins()));
    MyRemoteConfig::SetFreeSpinCooldownHours(value("free_spin_cooldown_hours").DoubleValue());
    Log::Info("PLIM: FreeSpinCooldownHours: " + Encodings::FormatGeneral(MyRemoteConfig::FreeSpinCooldownHours()));
    MyRemoteConfig::SetStoreMoreCoinsPercent(value("store_more_coins_percent").DoubleValue());
    Log::Info("PLIM: StoreMoreCoinsPercent: " + Encodings::FormatGeneral(MyRemoteConfig::StoreMoreCoinsPercent()));
    MyRemoteConfig::SetAllowAdWatch(value("allow_ad_watch").BooleanValue());
    Log::Info("PLIM: AllowAdWatch: " + Encodings::FormatBool(MyRemoteConfig::AllowAdWatch()));
    MyRemoteConfig::SetAllowFreeSpins(value("allow_free_spins").BooleanValue());
    Log::Info("PLIM: AllowFreeSpins: " + Encodings::FormatBool(MyRemoteConfig::AllowFreeSpins()));
    MyRemoteConfig::SetStartingCoins(value("starting_coins").DoubleValue());
    Log::Info("PLIM: StartingCoins: " + Encodings::FormatGeneral(MyRemoteConfig::StartingCoins()));
    MyRemoteConfig::SetMicroPackCoins(value("micropack_coins").DoubleValue());
    Log::Info("PLIM: MicroPackCoins: " + Encodings::FormatGeneral(MyRemoteConfig::MicroPackCoins()));
    MyRemoteConfig::SetMicroPackSKUAndPrice(value("micropack_sku").StringValue());
    MyRemoteConfig::SetAdCooldownMinutes(static_cast<float>(value("ad_cooldown_minutes").LongValue()));
    Log::Info("PLIM: AdCooldownMinutes: " + Encodings::FormatGeneralFloat(MyRemoteConfig::AdCooldownMinutes()));
    MyRemoteConfig::SetNoAdFreeCoins(static_cast<float>(value("no_ad_free_coins").LongValue()));
    Log::Info("PLIM: NoAdFreeCoins: " + Encodings::FormatGeneralFloat(MyRemoteConfig::NoAdFreeCoins()));
    MyRemoteConfig::SetAllowFreeCoins(value("allow_free_coins").BooleanValue());
    Log::Info("PLIM: AllowFreeCoins: " + Encodings::FormatBool(MyRemoteConfig::AllowFreeCoins()));
    MyRemoteConfig::SetNoAdFreeCoinsCooldownMinutes(
        static_cast<float>(value("no_ad_free_coins_cooldown_minutes").LongValue()));
    Log::Info("PLIM: NoAdFreeCoinsCooldownMinutes: " +
              Encodings::FormatGeneralFloat(MyRemoteConfig::NoAdFreeCoinsCooldownMinutes()));
}
}  // namespace

void Helpers::FetchRemoteConfig() {
    Log::Info("PLIM: About to fetch remote config");
    if (!engine::Services::HasCloud()) return;
    engine::Services::Cloud().FetchAsync([](const engine::FetchTask& task) {
        Log::Info(std::string("PLIM: Finished fetching remote config. Canceled: ") +
                  Encodings::FormatBool(task.IsCanceled) + " Faulted: " + Encodings::FormatBool(task.IsFaulted));
        if (task.IsFaulted)
            for (const auto& message : task.InnerExceptionMessages) Log::Info("PLIM: Exception: " + message);
        engine::CloudService& cloud = engine::Services::Cloud();
        Log::Info(cloud.LastFetchStatus());
        cloud.ActivateFetched();
        try {
            ApplyFetchedValues(cloud);
        } catch (const std::exception&) {
            // An unreadable value or a promotion that is not whole ends the
            // application here; the values set before it keep their new values.
        }
    });
}
