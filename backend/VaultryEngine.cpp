/*
 * Turns the game's backend requests into client calls, and their answers into events, stored
 * fields or callbacks. Answer handlers are wrapped by Guard, which drops them once the engine is
 * gone and passes what is left through ActOnAnswer, where the busy notice is raised or cleared. A
 * successful login sets the file-wide identifier and login flag, then settles the display name and
 * loads the player data. The data, leaderboard, purchase and timed-game calls test that flag
 * first, so they depend on an earlier login, while the name calls need only a configured client.
 */
#include "backend/VaultryEngine.h"

#include <random>
#include <type_traits>
#include <utility>

#include "platform/BackendClient.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/Notices.h"
#include "platform/Services.h"

namespace {
using engine::Log;

// Shared by every engine in the process and written by the login answer; GetUsername sends it as
// the player to look up.
std::string gVaultryId;
bool gIsLoggedIn = false;

// The static is built and seeded from the random device on first use. Seed goes through the same
// function, so a given seed replaces that first state whenever it is called.
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

int DefaultDraw(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Generator()); }

// RandomDraw is looked at on each draw, so a replacement set between two draws takes effect at
// once. Both ends are included either way.
int Draw(int lo, int hi) { return VaultryEngine::RandomDraw ? VaultryEngine::RandomDraw(lo, hi) : DefaultDraw(lo, hi); }

// Null when no backend is configured. Callers ask again for each request instead of keeping the
// pointer, and test it before use.
engine::BackendClient* Client() { return engine::Services::HasBackend() ? &engine::Services::Backend() : nullptr; }

constexpr const char* kBusyTopic = "game server";

// Whatever the call: a server that refuses for too many requests is told to the
// player until a call goes through again.
template <class Arg>
void ActOnAnswer(const Arg& arg) {
    // The type of the answer decides the branch at compile time: a BackendError can only raise the
    // notice, any other type can only clear it. Errors other than RateLimited leave a raised
    // notice standing, since they don't show that the server takes calls again.
    if constexpr (std::is_same_v<Arg, engine::BackendError>) {
        if (arg.Code == server::ErrorCode::RateLimited)
            engine::Notices::Raise(kBusyTopic, "The game server is busy; the game tries again later.");
    } else if (engine::Notices::IsRaised(kBusyTopic)) {
        engine::Notices::Clear(kBusyTopic);
    }
}

// Wraps a handler so that it runs only while the engine that made the call lives.
template <class Arg, class F>
std::function<void(const Arg&)> Guard(const std::shared_ptr<bool>& alive, F f) {
    // The handler holds a weak pointer, so a queued answer never prolongs the engine's life. The
    // bool's value is not read; only whether it still exists matters.
    return [weak = std::weak_ptr<bool>(alive), f = std::move(f)](const Arg& arg) {
        // This test must come before f, because most handlers capture the engine as a raw pointer
        // that is no longer valid after destruction.
        if (!weak.lock()) return;
        // Runs ahead of the handler, so the notice already reflects this answer when f raises
        // events or sends a further request.
        ActOnAnswer(arg);
        f(arg);
    };
}

// Accepts \n, \r and \r\n as line ends. Blank lines inside the text are kept as empty entries, but
// a final line end adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            // Skips the \n of a \r\n pair, which would otherwise count as a second line end and
            // add an empty name.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// The values are matched to LeaderboardItem's fields by order alone. Score and Position have the
// same type, so reordering those fields there would swap them here without a compile error.
LeaderboardItem ToItem(const engine::LeaderboardEntry& entry) {
    return LeaderboardItem{entry.DisplayName, entry.Value, entry.Position, entry.PlayerId};
}
}  // namespace

std::string VaultryEngine::FakeNames;
std::function<int(int, int)> VaultryEngine::RandomDraw;

// mAlive is the token behind Guard: the engine holds the one lasting shared pointer to it, so
// destroying the engine expires the weak pointers in all waiting handlers.
VaultryEngine::VaultryEngine(std::string titleId, std::vector<std::string> userDataKeys)
    : mTitleId(std::move(titleId)), mUserDataKeys(std::move(userDataKeys)), mAlive(std::make_shared<bool>(true)) {}
VaultryEngine::~VaultryEngine() = default;

const std::string& VaultryEngine::vaultryID() { return gVaultryId; }
bool VaultryEngine::IsLoggedIn() { return gIsLoggedIn; }

void VaultryEngine::Seed(std::uint32_t seed) { Generator().seed(seed); }

// Leaves FakeNames, the generator's state and the fields of existing engines as they are; a test
// that needs repeatable names from the default draws must also call Seed.
void VaultryEngine::ResetForTests() {
    gVaultryId.clear();
    gIsLoggedIn = false;
    RandomDraw = nullptr;
}

void VaultryEngine::LoginWithDeviceID(const std::string& deviceID) {
    // The identifier itself is never logged.
    Log::Info("PLIM: Vaultry LOGIN started with the device identifier");
    engine::LoginWithCustomIdRequest request{mTitleId, true, deviceID};
    auto onResult = Guard<engine::LoginResult>(mAlive, [this](const engine::LoginResult& result) {
        Log::Info("PLIM: Vaultry LOGIN success");
        // A non-empty identifier replaces the one just used. It is only written here:
        // LoginWithDeviceID never reads LoginIdKey, so the caller must look it up and pass it in
        // at the next login.
        if (!result.NewCustomId.empty()) {
            engine::LocalStorage& store = engine::LocalStorage::Current();
            store.SetString(LoginIdKey, result.NewCustomId);
            store.Flush();
            Log::Info("PLIM: Vaultry gave a new login identifier; it is kept for the next login");
        }
        // Both globals must be set before the calls below: GetUsername sends gVaultryId, and
        // LoadUserDataFromVaultry makes no request while gIsLoggedIn is false.
        gVaultryId = result.PlayerId;
        gIsLoggedIn = true;
        if (result.NewlyCreated) {
            Log::Info("PLIM: Vaultry account newly created");
            GenerateNewRandomUsername();
        } else {
            Log::Info("PLIM: Vaultry account not newly created");
            GetUsername();
        }
        LoadUserDataFromVaultry();
    });
    // Keeps its own copy of deviceID, because the answer can arrive after the caller's string is
    // gone. Only Unavailable and RateLimited store it for a retry, but LoginFailed is raised for
    // every code.
    auto onError = Guard<engine::BackendError>(mAlive, [this, deviceID](const engine::BackendError& error) {
        Log::Warning("PLIM: Vaultry LOGIN error: " + error.ErrorMessage);
        // A server that is down or busy for now is asked again later.
        if (error.Code == server::ErrorCode::Unavailable || error.Code == server::ErrorCode::RateLimited)
            mLoginRetry = deviceID;
        if (LoginFailed.ListenerCount() > 0) LoginFailed.Raise(this, VaultryEventArgs{});
    });
    // Without a client the error handler is called directly, so LoginFailed is raised before this
    // method returns. Listeners must therefore be bound before the login is started.
    if (auto* client = Client()) {
        client->LoginWithCustomId(request, std::move(onResult), std::move(onError));
    } else {
        onError(engine::BackendError{"No game backend is configured"});
    }
}

void VaultryEngine::RetryLoginIfItFailedForNow() {
    if (gIsLoggedIn || !mLoginRetry) return;
    // Takes the identifier out before logging in, so one failure leads to one retry. If that
    // attempt also fails for now, the error handler stores it again for the next call.
    const std::string deviceID = *std::exchange(mLoginRetry, std::nullopt);
    LoginWithDeviceID(deviceID);
}

// Runs after a login to an existing account. A profile without a display name is given a random
// one, and NameChanged then comes from the answer to that update instead of from here.
void VaultryEngine::GetUsername() {
    Log::Info("Get Username Started");
    auto* client = Client();
    if (!client) return;
    client->GetPlayerProfile(engine::GetPlayerProfileRequest{gVaultryId},
                             Guard<engine::PlayerProfile>(mAlive,
                                                          [this](const engine::PlayerProfile& profile) {
                                                              Log::Info("Get Username Sucess");
                                                              if (profile.DisplayName.empty()) {
                                                                  GenerateNewRandomUsername();
                                                              } else {
                                                                  NameChanged.Raise(profile.DisplayName);
                                                              }
                                                          }),
                             Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
                                 Log::Warning("Vaultry GET USERNAME error: " + error.ErrorMessage);
                             }));
}

void VaultryEngine::GenerateNewRandomUsername() {
    Log::Info("PLIM: Vaultry UPDATE DISPLAY NAME with a random name");
    // Three redraws after the first try allow at most four names in all.
    UpdateUsername(GenerateFakeName(), 3);
}

// With no redraws a name chosen by the caller is never swapped for a random one: a conflict is
// only logged, and NameChanged is not raised.
void VaultryEngine::UpdateUsername(const std::string& username) { UpdateUsername(username, 0); }

void VaultryEngine::UpdateUsername(const std::string& username, int redrawsLeft) {
    auto* client = Client();
    if (!client) {
        Log::Warning("PLIM: Vaultry UPDATE DISPLAY NAME error: No game backend is configured");
        return;
    }
    client->UpdateUserTitleDisplayName(
        engine::UpdateDisplayNameRequest{username},
        Guard<engine::UpdateDisplayNameResult>(mAlive,
                                               [this](const engine::UpdateDisplayNameResult& result) {
                                                   Log::Info("PLIM: Vaultry UPDATE DISPLAY NAME success");
                                                   // Raises the name from the answer, not the one sent,
                                                   // so listeners show what the backend actually holds.
                                                   NameChanged.Raise(result.DisplayName);
                                               }),
        Guard<engine::BackendError>(mAlive, [this, redrawsLeft](const engine::BackendError& error) {
            Log::Warning("PLIM: Vaultry UPDATE DISPLAY NAME error: " + error.ErrorMessage);
            // Only a Conflict is worth another name; other errors would not be cured by one. The
            // count falls 3, 2, 1, 0 through the nested calls, and a conflict at 0 ends the chain.
            if (error.Code == server::ErrorCode::Conflict && redrawsLeft > 0)
                UpdateUsername(GenerateFakeName(), redrawsLeft - 1);
        }));
}

std::string VaultryEngine::GenerateFakeName() const {
    const std::vector<std::string> lines = SplitLines(FakeNames);
    // Zero means no word at all, so about one name in 4000 is digits only. The values 1 to 3999
    // stand for lines counted from one, hence the n - 1 below: with 100 lines, n = 250 gives 249 %
    // 100 = 49, the fiftieth line.
    const int n = Draw(0, 3999);
    std::string name;
    // A list shorter than expected wraps around rather than failing.
    if (n > 0 && !lines.empty()) name = lines[static_cast<size_t>(n - 1) % lines.size()];
    std::erase(name, '\t');
    // The suffix always has three digits, from 0 + 100 = 100 to 898 + 100 = 998. With an empty
    // list it is the whole name.
    const int m = Draw(0, 898);
    return name + std::to_string(m + 100);
}

void VaultryEngine::SaveUserDataToVaultry(const std::string& name, const std::string& value) {
    SaveUserDataToVaultry(std::map<std::string, std::string>{{name, value}});
}

void VaultryEngine::SaveUserDataToVaultry(const std::map<std::string, std::string>& data) {
    auto* client = Client();
    // Skipped data is not queued, so a caller that needs it stored must send it again after login.
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping saving user data to vaultry because user not logedin to vaultry");
        return;
    }
    client->UpdateUserData(
        engine::UpdateUserDataRequest{data},
        Guard<engine::EmptyResult>(mAlive, [](const engine::EmptyResult&) { Log::Info("Vaultry: user data saved."); }),
        Guard<engine::BackendError>(
            mAlive, [](const engine::BackendError&) { Log::Warning("Vaultry: Error saving user data."); }));
}

void VaultryEngine::LoadUserDataFromVaultry() {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping loading user data from vaultry because user not logedin to vaultry");
        return;
    }
    client->GetUserData(engine::GetUserDataRequest{mUserDataKeys},
                        Guard<engine::GetUserDataResult>(mAlive,
                                                         [this](const engine::GetUserDataResult& result) {
                                                             // Emptied first, so a key absent from the answer
                                                             // does not keep its old value. On an error the
                                                             // earlier settings stay as they were and
                                                             // UserDataLoaded is not raised.
                                                             mUserSettings.clear();
                                                             for (const auto& [key, record] : result.Data)
                                                                 mUserSettings[key] = record;
                                                             UserDataLoaded.Raise();
                                                         }),
                        Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
                            Log::Warning("Vaultry GET USER DATA error: " + error.ErrorMessage);
                        }));
}

void VaultryEngine::UpdateStatisticValue(const std::string& statisticName, std::int32_t value) {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping updating statistic from vaultry because user not logedin to vaultry");
        return;
    }
    // The empty success handler still matters: Guard runs ActOnAnswer around it, which lets a
    // successful update clear the busy notice.
    client->UpdatePlayerStatistics(
        engine::UpdatePlayerStatisticsRequest{{engine::StatisticValue{statisticName, value}}},
        // The backend keeps the highest value ever sent, so the one sent is not
        // the best: only a read (GetStatisticValue) tells it.
        Guard<engine::EmptyResult>(mAlive, [](const engine::EmptyResult&) {}),
        Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
            Log::Warning("Vaultry UPDATE PLAYER STATISTIC error: " + error.ErrorMessage);
        }));
}

void VaultryEngine::GetStatisticValue(const std::string& statisticName) {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping Getting statistics from vaultry because user not logedin to vaultry");
        return;
    }
    client->GetPlayerStatistics(
        engine::GetPlayerStatisticsRequest{{statisticName}},
        Guard<engine::GetPlayerStatisticsResult>(
            mAlive,
            [this, statisticName](const engine::GetPlayerStatisticsResult& result) {
                // One name was asked for, so exactly one row is the normal answer. Any other count
                // is reported as 0, which listeners cannot tell from a stored 0; an error raises
                // nothing.
                StatisticRead.Raise(statisticName, result.Statistics.size() == 1 ? result.Statistics.front().Value : 0);
            }),
        Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
            Log::Warning("Vaultry GET PLAYER STATISTIC error: " + error.ErrorMessage);
        }));
}

void VaultryEngine::UpdateLoaderboard(const std::string& statisticName) {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping updating leaderboard from vaultry because user not logedin to vaultry");
        return;
    }
    // Second half of the refresh. It appends to the rows that onTop has just reset, so it must run
    // after it, and it is the only place that raises LeaderboardUpdated.
    auto onAround =
        Guard<engine::GetLeaderboardResult>(mAlive, [this, statisticName](const engine::GetLeaderboardResult& result) {
            auto& rows = mLeaderboards[statisticName];
            for (const auto& entry : result.Rows) {
                // Positions 0 to 2 are already there from the top request, so they are skipped to
                // avoid showing a player twice. The size test stops at eleven rows: with three top
                // rows and answers at positions 3 to 12, positions 3 to 10 are added and 11 and 12
                // are dropped.
                if (entry.Position < 3 || rows.size() > 10) continue;
                rows.push_back(ToItem(entry));
            }
            if (LeaderboardUpdated.ListenerCount() > 0) {
                // Listeners get the address of a local, valid only while Raise runs, so they must
                // not keep it. Unlike in LoginFailed, it does not point to the engine.
                const int sender = 0;  // a fresh plain object
                LeaderboardUpdated.Raise(&sender, VaultryEventArgs{});
            }
        });
    // Captures onAround by value because it runs after UpdateLoaderboard has returned. If the
    // second request fails, the top rows remain in mLeaderboards but no event announces them.
    auto onTop = Guard<engine::GetLeaderboardResult>(
        mAlive, [this, statisticName, onAround](const engine::GetLeaderboardResult& result) {
            auto& rows = mLeaderboards[statisticName];
            rows.clear();
            for (const auto& entry : result.Rows) rows.push_back(ToItem(entry));
            // Asked for again because the backend may have been removed between the request and
            // this answer.
            auto* c = Client();
            if (!c) return;
            c->GetLeaderboardAroundPlayer(
                engine::GetLeaderboardAroundPlayerRequest{statisticName, 10}, onAround,
                Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
                    Log::Warning("Vaultry GET LEADERBOARD AROUND PLAYER error: " + error.ErrorMessage);
                }));
        });
    client->GetLeaderboard(engine::GetLeaderboardRequest{statisticName, 0, 3}, std::move(onTop),
                           Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
                               Log::Warning("Vaultry GET LEADERBOARD error: " + error.ErrorMessage);
                           }));
}

void VaultryEngine::ValidatePurchase(const std::string& currencyCode, std::uint32_t purchasedPrice,
                                     const std::string& receipt, const std::string& signature) {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: validate purchase from vaultry because user not logedin to vaultry");
        return;
    }
    // Both outcomes go to the log only; no event is raised and no field of the engine changes.
    client->ValidateGooglePlayPurchase(
        engine::ValidateGooglePlayPurchaseRequest{currencyCode, purchasedPrice, receipt, signature},
        Guard<engine::EmptyResult>(mAlive,
                                   [](const engine::EmptyResult&) { Log::Info("SUCCESS VLIDATE PURCHASE!!!!"); }),
        Guard<engine::BackendError>(mAlive, [](const engine::BackendError& error) {
            Log::Info("ERROR Validate Purchase! " + error.ErrorMessage);
        }));
}

void VaultryEngine::StartTimedGame(const std::string& board, TimedStartDone done) {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping starting a timed game because user not logedin to vaultry");
        // Here done runs before StartTimedGame returns, whereas a backend answer comes later, so
        // callers must cope with both. It is called without a test and must not be empty.
        done(std::nullopt, {"Not logged in to the game server", server::ErrorCode::NotAuthenticated});
        return;
    }
    // Each handler holds its own copy of done, and just one of them is meant to answer. On success
    // the error is default-built, so callers should look at the optional first. If the engine is
    // destroyed before the answer, done is not called at all.
    client->StartTimedGame(
        engine::StartTimedGameRequest{board},
        Guard<engine::TimedGameStart>(mAlive, [done](const engine::TimedGameStart& start) { done(start, {}); }),
        Guard<engine::BackendError>(mAlive, [done](const engine::BackendError& error) {
            Log::Warning("Vaultry START TIMED GAME error: " + error.ErrorMessage);
            done(std::nullopt, error);
        }));
}

// Follows the same pattern as StartTimedGame, including the immediate answer when not logged in.
// The record is not kept here after a failure, so a caller that wants to send it again must hold
// on to it.
void VaultryEngine::SendTimedGameRecord(const engine::TimedGameRecord& record, TimedRecordDone done) {
    auto* client = Client();
    if (!gIsLoggedIn || !client) {
        Log::Info("Vaultry: Skipping sending a timed game because user not logedin to vaultry");
        done(std::nullopt, {"Not logged in to the game server", server::ErrorCode::NotAuthenticated});
        return;
    }
    client->SendTimedGameRecord(
        record, Guard<engine::TimedGameResult>(mAlive, [done](const engine::TimedGameResult& r) { done(r, {}); }),
        Guard<engine::BackendError>(mAlive, [done](const engine::BackendError& error) {
            Log::Warning("Vaultry SEND TIMED GAME error: " + error.ErrorMessage);
            done(std::nullopt, error);
        }));
}
