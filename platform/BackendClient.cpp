#include "platform/BackendClient.h"

#include "platform/MainThread.h"

namespace engine {

OfflineBackendClient::OfflineBackendClient(std::string reason) : mReason(std::move(reason)) {}

void OfflineBackendClient::Fail(BackendErrorCallback onError) const {
    if (!onError) return;
    MainThread::Post([onError = std::move(onError), error = BackendError{mReason, server::ErrorCode::NotConfigured}] { onError(error); });
}

void OfflineBackendClient::LoginWithCustomId(const LoginWithCustomIdRequest&, BackendCallback<LoginResult>,
                                             BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::GetPlayerProfile(const GetPlayerProfileRequest&, BackendCallback<PlayerProfile>,
                                            BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::UpdateUserTitleDisplayName(const UpdateDisplayNameRequest&,
                                                      BackendCallback<UpdateDisplayNameResult>,
                                                      BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::UpdateUserData(const UpdateUserDataRequest&, BackendCallback<EmptyResult>,
                                          BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::GetUserData(const GetUserDataRequest&, BackendCallback<GetUserDataResult>,
                                       BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::GetPlayerStatistics(const GetPlayerStatisticsRequest&,
                                               BackendCallback<GetPlayerStatisticsResult>,
                                               BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest&, BackendCallback<EmptyResult>,
                                                  BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::GetLeaderboard(const GetLeaderboardRequest&, BackendCallback<GetLeaderboardResult>,
                                          BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest&,
                                                      BackendCallback<GetLeaderboardResult>,
                                                      BackendErrorCallback onError) {
    Fail(std::move(onError));
}
void OfflineBackendClient::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest&,
                                                      BackendCallback<EmptyResult>, BackendErrorCallback onError) {
    Fail(std::move(onError));
}

void OfflineBackendClient::StartTimedGame(const StartTimedGameRequest&, BackendCallback<TimedGameStart>,
                                          BackendErrorCallback onError) {
    Fail(std::move(onError));
}

void OfflineBackendClient::SendTimedGameRecord(const TimedGameRecord&, BackendCallback<TimedGameResult>,
                                               BackendErrorCallback onError) {
    Fail(std::move(onError));
}

}  // namespace engine
