/*
 * Brings the player's data and the outside services up when the game starts, and retries the login
 * on later calls. The first InitStartUp fills gaps in local storage, builds the settings on top of
 * it, then starts the login, the cloud check and Facebook. The cloud check reports back through a
 * callback, and the backend engine through listeners that pass its data on to UserSettings,
 * TimedRecords and GameState. The engine itself lives in GameState and is built on first need.
 */
#include "player/StartUp.h"

#include "player/TimedRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/VaultryEngine.h"
#include "platform/CloudService.h"
#include "platform/Device.h"
#include "platform/FacebookClient.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "player/BuildSettings.h"
#include "player/CardDeckChoice.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/UserSettings.h"

namespace {
using engine::Log;
using Keys = Consts::StorageKeys;
}  // namespace

void StartUp::InitStartUp() {
    // The order matters: storage has its defaults before UserSettings is built, and the settings
    // exist before the login whose listeners deal with loaded user data.
    if (mInitStartUpCounter == 0) {
        InitilizeNewPlayerDataIfNeeded();
        GameState::Settings = std::make_unique<UserSettings>();
        CardDeckChoice::ApplyStored();
        VaultryLogin();
        InitilizeCloudmere();
        if (engine::Services::HasFacebook()) engine::Services::Facebook().Init(&StartUp::FBInitCallback);
    } else {
        Vaultry().RetryLoginIfItFailedForNow();
    }
    ++mInitStartUpCounter;
}

// The counter goes up at the end of InitStartUp, so this is true before and after the first call
// and turns false once the second has finished.
bool StartUp::IsGameJustLoaded() { return mInitStartUpCounter < 2; }

// Leaves the settings and the engine alone; GameState::ResetForTests drops those.
void StartUp::ResetForTests() {
    mInitStartUpCounter = 0;
    IsCloudmereInitilized = false;
}

void StartUp::InitilizeNewPlayerDataIfNeeded() {
    engine::LocalStorage& store = engine::LocalStorage::Current();
    Log::Info("PLIM: UserSettings: Checking if need to initilize players settings on local storage");
    // Runs before the HasKey checks, so a key it removes gets its default in this same pass.
    UserSettings::DropImpossibleValues();
    if (!store.HasKey(Keys::Bet)) {
        store.SetFloat(Keys::Bet, 1.25f);
        Log::Info("PLIM: UserSettings: Missing bet on local storage. set it to 1.25.");
    }
    if (!store.HasKey(Keys::Credit)) {
        // Uses the value MyRemoteConfig holds at this moment; a starting_coins value fetched later
        // does not change the credit stored here.
        store.SetFloat(Keys::Credit, static_cast<float>(MyRemoteConfig::StartingCoins()));
        Log::Info("PLIM: UserSettings: Missing credit on local storage. set it to " +
                  Encodings::FormatGeneral(MyRemoteConfig::StartingCoins()));
    }
    if (!store.HasKey(Keys::HandPlayed)) {
        store.SetInt(Keys::HandPlayed, 0);
        Log::Info("PLIM: UserSettings: Missing handplayed on local storage. set it to 0.");
    }
    if (!store.HasKey(Keys::SoundFX)) {
        store.SetString(Keys::SoundFX, "True");
        Log::Info("PLIM: UserSettings: Missing soundfx on local storage. set it to true.");
    }
    if (!store.HasKey(Keys::ShowTip)) {
        store.SetString(Keys::ShowTip, "True");
        Log::Info("PLIM: UserSettings: Missing showtip on local storage. set it to true.");
    }
    if (!store.HasKey(Keys::DontShowBJBannerAgain)) store.SetString(Keys::DontShowBJBannerAgain, "False");
    if (!store.HasKey(Keys::DontShowRateUSBannerAgain)) store.SetString(Keys::DontShowRateUSBannerAgain, "False");
    // A time in the past rather than an empty text, so the keys always hold a readable date and a
    // cooldown shorter than a month counts as over.
    const std::string monthAgo = Encodings::FormatSortable(Encodings::AddMonths(engine::Clock::Now(), -1));
    if (!store.HasKey(Keys::LastTimeWatchedAd)) {
        store.SetString(Keys::LastTimeWatchedAd, monthAgo);
        Log::Info("PLIM: UserSettings: Missing lasttimeshowad on local storage. set it to month ago.");
    }
    if (!store.HasKey(Keys::LastFreeSpin)) {
        store.SetString(Keys::LastFreeSpin, monthAgo);
        Log::Info("PLIM: UserSettings: Missing lastfreespin on local storage. set it to month ago.");
    }
    // try_emplace leaves a statistic that is already known untouched and adds 0 only where there
    // is none.
    for (const std::string& name :
         {Consts::PlayerStatistics::ThreeMinutesGame, Consts::PlayerStatistics::TenMinutesGame})
        GameState::PlayerStatistics.try_emplace(name, 0);
    store.Flush();
}

void StartUp::VaultryLogin() {
    std::string deviceId;
    if (engine::Services::HasDevice()) {
        engine::Device& device = engine::Services::DeviceInfo();
        // Android gives "unknown" when it has no serial to report; that text would be shared by
        // many devices, so it counts as missing, like an empty one.
        const std::optional<std::string> serial = device.AndroidStaticStringField("android.os.Build", "SERIAL");
        deviceId = (!serial || serial->empty() || *serial == "unknown") ? device.DeviceUniqueIdentifier() : *serial;
    }
    // An identifier the backend gave in place of a short one.
    const std::string given = engine::LocalStorage::Current().GetString(VaultryEngine::LoginIdKey);
    // Takes precedence over whatever the device reported, so later logins keep using the same
    // identifier.
    if (!given.empty()) deviceId = given;
    Vaultry().LoginWithDeviceID(deviceId);
}

// Creates the engine once and returns the same one afterwards, so the listeners are not added
// twice. The reference holds until GameState drops the engine.
VaultryEngine& StartUp::Vaultry() {
    if (!GameState::mVaultryEngine) {
        auto engine = std::make_unique<VaultryEngine>(
            BuildSettings::VaultryTitleId,
            std::vector<std::string>{Keys::LastFreeSpin, Keys::HandPlayed, Keys::Credit});
        // Listeners are attached before the engine is handed out, so they are in place before any
        // login can start.
        engine->UserDataLoaded.AddListener([] { UserSettings::OverrideFromVaultryIfNeeded(); });
        // Logged in again: the records of timed games that could not be sent go now.
        engine->UserDataLoaded.AddListener([] { TimedRecords::SendKept(); });
        // SetUsername checks the name, so one it refuses leaves the stored name as it was.
        engine->NameChanged.AddListener([](const std::string& name) { GameState::SetUsername(name); });
        // Overwrites the 0 put in at start-up, and adds statistics that had no entry.
        engine->StatisticRead.AddListener(
            [](const std::string& name, std::int32_t value) { GameState::PlayerStatistics[name] = value; });
        GameState::mVaultryEngine = std::move(engine);
    }
    return *GameState::mVaultryEngine;
}

void StartUp::InitilizeCloudmere() {
    Log::Info("PLIM: About to initilize cloudmere");
    if (!engine::Services::HasCloud()) return;
    engine::Services::Cloud().CheckDependencies([](engine::DependencyStatus status) {
        if (status == engine::DependencyStatus::Available) {
            Log::Info("PLIM: Cloudmere initilize successfully");
            // Set only in this callback, so the flag is still false when InitilizeCloudmere
            // returns before the check completes, and stays false if a dependency is unavailable.
            IsCloudmereInitilized = true;
        } else {
            Log::Info("PLIM: Cloudmere DID NOT initilize successfully");
            Log::Error(std::string("Could not resolve all Cloudmere dependencies: ") +
                       engine::DependencyStatusName(status));
        }
    });
}

void StartUp::FBInitCallback() {
    // The callback gets no arguments, so it looks the service up again and checks that it is
    // there.
    if (engine::Services::HasFacebook()) engine::Services::Facebook().ActivateApp();
}
