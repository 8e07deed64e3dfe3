#pragma once
// The game backend on this machine: the backend's logic runs in-process on a
// SQLite file in the user's data folder. Calls queue up for one worker thread and
// every answer is posted to the main thread, so the game sees it on a later frame,
// as with a remote service. The session of the last successful login is kept
// here and used by every later call.

#include <functional>
#include <memory>
#include <string>

#include "contract/BackendSettings.h"
#include "platform/BackendClient.h"
#include "platform/services/ServiceWorker.h"

namespace server {
class BackendService;
}

namespace engine {

class EmbeddedBackendClient : public BackendClient {
public:
    static constexpr const char* DatabaseFileName = "backend.sqlite3";

    // An empty settings.DatabasePath means DatabaseFileName in Paths::DataFolder().
    // Sessions do not time out unless the settings say so. The database opens on
    // the worker; when it cannot, every call answers with that error.
    explicit EmbeddedBackendClient(server::BackendSettings settings = DefaultSettings());
    // Finishes the queued calls (their answers are still posted), then closes the database.
    ~EmbeddedBackendClient() override;
    EmbeddedBackendClient(const EmbeddedBackendClient&) = delete;
    EmbeddedBackendClient& operator=(const EmbeddedBackendClient&) = delete;

    static server::BackendSettings DefaultSettings();

    void LoginWithCustomId(const LoginWithCustomIdRequest& request, BackendCallback<LoginResult> onResult,
                           BackendErrorCallback onError) override;
    void GetPlayerProfile(const GetPlayerProfileRequest& request, BackendCallback<PlayerProfile> onResult,
                          BackendErrorCallback onError) override;
    void UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                    BackendCallback<UpdateDisplayNameResult> onResult,
                                    BackendErrorCallback onError) override;
    void UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                        BackendErrorCallback onError) override;
    void GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                     BackendErrorCallback onError) override;
    void GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                             BackendCallback<GetPlayerStatisticsResult> onResult,
                             BackendErrorCallback onError) override;
    void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request, BackendCallback<EmptyResult> onResult,
                                BackendErrorCallback onError) override;
    void GetLeaderboard(const GetLeaderboardRequest& request, BackendCallback<GetLeaderboardResult> onResult,
                        BackendErrorCallback onError) override;
    void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                    BackendCallback<GetLeaderboardResult> onResult,
                                    BackendErrorCallback onError) override;
    void ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                    BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) override;

private:
    // Runs on the worker with the open service (or posts the open error).
    template <class Result, class Call, class Convert>
    void Enqueue(Call call, Convert convert, BackendCallback<Result> onResult, BackendErrorCallback onError);
    bool EnsureOpen();

    server::BackendSettings mSettings;
    // Worker-thread state.
    std::unique_ptr<server::BackendService> mService;
    std::string mOpenError;
    bool mOpenTried = false;
    std::string mSessionTicket;

    std::unique_ptr<ServiceWorker> mWorker;
};

}  // namespace engine
