#pragma once
// The game's gateway to the hosted game backend: anonymous login with the
// device's identifier, display names, the backend copy of the balances,
// timed-game statistics, leaderboards and receipt validation. Every call returns
// at once; results arrive on the main thread through the backend client. While
// not logged in, every data call logs its skip line and makes no request.
// What the answers mean to the player's record is for the layer above: it binds
// the events below.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/LeaderboardItem.h"
#include "platform/BackendClient.h"
#include "platform/Event.h"

struct VaultryEventArgs {};

class VaultryEngine {
public:
    using SenderEvent = engine::Event<const void* /*sender*/, const VaultryEventArgs&>;

    // `titleId` names the game on the backend; `userDataKeys` are the player data
    // keys read back after each login, in request order.
    VaultryEngine(std::string titleId, std::vector<std::string> userDataKeys);
    ~VaultryEngine();
    VaultryEngine(const VaultryEngine&) = delete;
    VaultryEngine& operator=(const VaultryEngine&) = delete;

    // The names list, one name a line (tabs inside a line are dropped).
    static std::string FakeNames;
    // The local key of the login identifier the backend gave in place of a
    // device identifier too short to keep an account safe; logins use it from then on.
    static constexpr const char* LoginIdKey = "VaultryLoginId";
    // The backend's player identifier from the last successful login.
    static const std::string& vaultryID();
    // False until the first successful login, then true for the process.
    static bool IsLoggedIn();

    // Raised once a leaderboard has been refreshed (top rows and around the player).
    SenderEvent LeaderboardUpdated;
    // Raised, with the engine as sender, when the login fails.
    SenderEvent LoginFailed;
    // Raised once the backend copy of the player data is in mUserSettings.
    engine::Event<> UserDataLoaded;
    // Raised with the display name the backend holds or has just accepted.
    engine::Event<const std::string&> NameChanged;
    // Raised with a statistic's stored value once it is read back.
    engine::Event<const std::string& /*statisticName*/, std::int32_t /*value*/> StatisticRead;

    std::map<std::string, std::vector<LeaderboardItem>> mLeaderboards;
    std::map<std::string, std::string> mUserSettings;

    void LoginWithDeviceID(const std::string& deviceID);
    // Logs in again when the last login failed because the server was down or
    // busy (Unavailable, RateLimited); does nothing otherwise.
    void RetryLoginIfItFailedForNow();
    void UpdateUsername(const std::string& username);
    void GenerateNewRandomUsername();

    void SaveUserDataToVaultry(const std::string& name, const std::string& value);
    void SaveUserDataToVaultry(const std::map<std::string, std::string>& data);
    void LoadUserDataFromVaultry();
    void UpdateStatisticValue(const std::string& statisticName, std::int32_t value);
    void GetStatisticValue(const std::string& statisticName);
    void UpdateLoaderboard(const std::string& statisticName);
    void ValidatePurchase(const std::string& currencyCode, std::uint32_t purchasedPrice, const std::string& receipt,
                          const std::string& signature);

    // Timed games at the backend. Each answer comes once: the start (or the
    // result) when the backend gave one, else nullopt and why (not logged in,
    // unreachable, refused); the error's code tells a refusal from an outage.
    using TimedStartDone = std::function<void(const std::optional<engine::TimedGameStart>&, const engine::BackendError&)>;
    using TimedRecordDone =
        std::function<void(const std::optional<engine::TimedGameResult>&, const engine::BackendError&)>;
    void StartTimedGame(const std::string& board, TimedStartDone done);
    void SendTimedGameRecord(const engine::TimedGameRecord& record, TimedRecordDone done);

    // The random draws of GenerateFakeName: a whole number from lo to hi, both
    // included. Tests replace it; empty means the engine's own generator.
    static std::function<int(int lo, int hi)> RandomDraw;
    // Seeds the engine's own generator (scripts' `seed`), so made-up names repeat.
    static void Seed(std::uint32_t seed);
    // Tests and scripts only: logged out, no identifier, default draws.
    static void ResetForTests();

private:
    // A drawn name that looks like another player's is drawn again, a few times.
    void UpdateUsername(const std::string& username, int redrawsLeft);
    friend class VaultryEngineTestAccess;
    void GetUsername();
    std::string GenerateFakeName() const;

    std::string mTitleId;
    std::vector<std::string> mUserDataKeys;
    std::optional<std::string> mLoginRetry;  // the device identifier of a login to try again
    // Handlers still queued when the engine goes away do nothing.
    std::shared_ptr<bool> mAlive;
};
