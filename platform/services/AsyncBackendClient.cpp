/*
 * Turns each backend request into a job for a worker and hands the answer back through the main
 * thread. A public method builds the server's request on the calling thread, then Enqueue posts a
 * job that opens the backend if needed, makes the call, converts the outcome and posts one of the
 * two callbacks. The login job stores the session ticket that the other calls pass along. The
 * backend and the ticket are touched only inside jobs, which is why they carry no lock here.
 */
#include "platform/services/AsyncBackendClient.h"

#include <exception>

#include "platform/MainThread.h"

namespace engine {
namespace {

// The session ticket is left out of the result on purpose of scope: callers get the player's id
// and the new-account flag, while the ticket stays inside the client.
LoginResult Convert(const server::LoginResponse& r) { return {r.PlayerId, r.NewlyCreated}; }
PlayerProfile Convert(const server::ProfileResponse& r) { return {r.PlayerId, r.DisplayName}; }
UpdateDisplayNameResult Convert(const server::DisplayNameResponse& r) { return {r.DisplayName}; }
EmptyResult Convert(const server::Empty&) { return {}; }

// Each plain value is wrapped in a UserDataRecord under its own key; no data gives an empty map,
// not an error.
GetUserDataResult Convert(const server::GetUserDataResponse& r) {
    GetUserDataResult out;
    for (const auto& [key, value] : r.Data) out.Data[key] = UserDataRecord{value};
    return out;
}

GetPlayerStatisticsResult Convert(const server::GetStatisticsResponse& r) {
    GetPlayerStatisticsResult out;
    for (const auto& s : r.Statistics) out.Statistics.push_back({s.Name, s.Value});
    return out;
}

// Rows keep the server's order. The fields are filled by position, so their order here must follow
// the declaration of the result's row type.
GetLeaderboardResult Convert(const server::LeaderboardResponse& r) {
    GetLeaderboardResult out;
    for (const auto& row : r.Rows) out.Leaderboard.push_back({row.Position, row.Value, row.DisplayName, row.PlayerId});
    return out;
}

// Without an error callback the failure is dropped. The message and code are copied into the
// closure, because `error` may be gone by the time the main thread runs it. Note the order:
// ServiceError starts with the code, BackendError with the message.
void PostError(const BackendErrorCallback& onError, const server::ServiceError& error) {
    if (!onError) return;
    MainThread::Post([onError, e = BackendError{error.Message, error.Code}] { onError(e); });
}

}  // namespace

// The opener is only stored here; it runs inside the first job, so a slow open does not hold up
// the constructing thread.
AsyncBackendClient::AsyncBackendClient(Opener open, std::string failure)
    : mOpen(std::move(open)), mFailure(std::move(failure)), mWorker(std::make_unique<ServiceWorker>()) {}

// Queued jobs capture `this` and use the backend, so the worker has to finish before the backend
// is released.
AsyncBackendClient::~AsyncBackendClient() {
    mWorker.reset();  // runs every queued call first
    mBackend.reset();
}

// Runs on the worker, at the start of each job. Returns null when opening failed, with the reason
// in mOpenError.
server::Backend* AsyncBackendClient::Open() {
    if (mOpen) {
        auto opened = mOpen();
        // Clearing the opener makes a returned failure final: if the first job fails to open, the
        // second skips this block and reports the same mOpenError. An opener that throws never
        // gets here, so the next job calls it again.
        mOpen = nullptr;
        if (opened.Ok())
            mBackend = std::move(opened.Value());
        else
            mOpenError = opened.Error();
    }
    return mBackend.get();
}

// The common path of all requests. `call` and `convert` both run on the worker; only the callbacks
// go to the main thread. Those closures hold copies and no `this`, so they do not depend on the
// client still existing.
template <class Result, class Call, class ConvertFn>
void AsyncBackendClient::Enqueue(Call call, ConvertFn convert, BackendCallback<Result> onResult,
                                 BackendErrorCallback onError) {
    mWorker->Post([this, call = std::move(call), convert = std::move(convert), onResult = std::move(onResult),
                   onError = std::move(onError)]() {
        try {
            server::Backend* backend = Open();
            if (!backend) return PostError(onError, *mOpenError);
            auto outcome = call(*backend);
            if (!outcome.Ok()) return PostError(onError, outcome.Error());
            // Without a result callback the conversion is skipped, but the call itself has already
            // taken effect.
            if (onResult) MainThread::Post([onResult, result = convert(outcome.Value())] { onResult(result); });
        } catch (const std::exception& e) {
            // An exception from opening, calling or converting becomes an Internal error instead
            // of leaving the job. With mFailure "Backend failed" and an exception text "disk
            // full", the message is "Backend failed: disk full".
            PostError(onError, {server::ErrorCode::Internal, mFailure + ": " + e.what()});
        }
    });
}

void AsyncBackendClient::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                           BackendCallback<LoginResult> onResult, BackendErrorCallback onError) {
    server::LoginRequest r{request.TitleId, request.CreateAccount, request.CustomId};
    Enqueue<LoginResult>(
        [this, r](server::Backend& b) {
            auto out = b.LoginWithCustomId(r);
            // Stored on the worker before the result is posted, so a request made from the login
            // callback finds the ticket in place. A failed login leaves the earlier ticket
            // unchanged.
            if (out.Ok()) mSessionTicket = out.Value().SessionTicket;
            return out;
        },
        [](const server::LoginResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void AsyncBackendClient::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                          BackendCallback<PlayerProfile> onResult, BackendErrorCallback onError) {
    server::ProfileRequest r{request.PlayerId};
    // The ticket is read when the job runs, not when it is queued, so a request queued before the
    // login has finished can still use the ticket that login stores.
    Enqueue<PlayerProfile>([this, r](server::Backend& b) { return b.GetPlayerProfile(mSessionTicket, r); },
                           [](const server::ProfileResponse& v) { return Convert(v); }, std::move(onResult),
                           std::move(onError));
}

void AsyncBackendClient::UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                                    BackendCallback<UpdateDisplayNameResult> onResult,
                                                    BackendErrorCallback onError) {
    server::DisplayNameRequest r{request.DisplayName};
    Enqueue<UpdateDisplayNameResult>([this, r](server::Backend& b) { return b.UpdateDisplayName(mSessionTicket, r); },
                                     [](const server::DisplayNameResponse& v) { return Convert(v); },
                                     std::move(onResult), std::move(onError));
}

void AsyncBackendClient::UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                                        BackendErrorCallback onError) {
    // The job captures this server-side request by value and keeps no reference to `request`,
    // which may be a temporary of the caller.
    server::UpdateUserDataRequest r{request.Data};
    Enqueue<EmptyResult>([this, r](server::Backend& b) { return b.UpdateUserData(mSessionTicket, r); },
                         [](const server::Empty& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void AsyncBackendClient::GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                                     BackendErrorCallback onError) {
    server::GetUserDataRequest r{request.Keys};
    Enqueue<GetUserDataResult>([this, r](server::Backend& b) { return b.GetUserData(mSessionTicket, r); },
                               [](const server::GetUserDataResponse& v) { return Convert(v); }, std::move(onResult),
                               std::move(onError));
}

void AsyncBackendClient::GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                                             BackendCallback<GetPlayerStatisticsResult> onResult,
                                             BackendErrorCallback onError) {
    server::GetStatisticsRequest r{request.StatisticNames};
    Enqueue<GetPlayerStatisticsResult>(
        [this, r](server::Backend& b) { return b.GetPlayerStatistics(mSessionTicket, r); },
        [](const server::GetStatisticsResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void AsyncBackendClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                                BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) {
    server::UpdateStatisticsRequest r;
    // An empty list is still sent, as a request without statistics.
    for (const auto& s : request.Statistics) r.Statistics.push_back({s.StatisticName, s.Value});
    Enqueue<EmptyResult>([this, r](server::Backend& b) { return b.UpdatePlayerStatistics(mSessionTicket, r); },
                         [](const server::Empty& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void AsyncBackendClient::GetLeaderboard(const GetLeaderboardRequest& request,
                                        BackendCallback<GetLeaderboardResult> onResult, BackendErrorCallback onError) {
    server::LeaderboardRequest r{request.StatisticName, request.StartPosition, request.MaxResultsCount};
    Enqueue<GetLeaderboardResult>([this, r](server::Backend& b) { return b.GetLeaderboard(mSessionTicket, r); },
                                  [](const server::LeaderboardResponse& v) { return Convert(v); }, std::move(onResult),
                                  std::move(onError));
}

void AsyncBackendClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                    BackendCallback<GetLeaderboardResult> onResult,
                                                    BackendErrorCallback onError) {
    // Unlike GetLeaderboard, this passes no start position.
    server::LeaderboardAroundPlayerRequest r{request.StatisticName, request.MaxResultsCount};
    Enqueue<GetLeaderboardResult>(
        [this, r](server::Backend& b) { return b.GetLeaderboardAroundPlayer(mSessionTicket, r); },
        [](const server::LeaderboardResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void AsyncBackendClient::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                                    BackendCallback<EmptyResult> onResult,
                                                    BackendErrorCallback onError) {
    // The receipt and signature are passed on unexamined; the verdict is the backend's, and a
    // refusal arrives through `onError` like any other failure.
    server::GooglePlayPurchaseRequest r{request.CurrencyCode, request.PurchasePrice, request.ReceiptJson,
                                        request.Signature};
    Enqueue<EmptyResult>([this, r](server::Backend& b) { return b.ValidateGooglePlayPurchase(mSessionTicket, r); },
                         [](const server::Empty& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

}  // namespace engine
