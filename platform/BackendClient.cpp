/*
 * Turns the synchronous backend interface into queued calls with callbacks. The player calls go
 * through AsPlayer, which adds the session ticket, and then Enqueue; login goes straight to
 * Enqueue and stores that ticket. Enqueue hands the work to mCalls, where Open supplies the
 * backend on first use and the outcome is wrapped into a closure that runs one of the two
 * callbacks. The backend, the open error and the ticket have no lock: they are touched where the
 * calls run, and by the destructor once those have stopped.
 */
#include "platform/BackendClient.h"

#include <exception>

#include "platform/MainThread.h"

namespace engine {
namespace {

// Message and code are copied into the closure because the error passed in may be a temporary or
// part of a local outcome, gone by the time the answer runs. An empty onError is accepted and the
// error is then dropped.
std::function<void()> ErrorAnswer(const BackendErrorCallback& onError, const server::ServiceError& error) {
    return [onError, e = BackendError{error.Message, error.Code}] {
        if (onError) onError(e);
    };
}

}  // namespace

BackendClient::BackendClient(Opener open, std::string failure)
    : mOpen(std::move(open)), mFailure(std::move(failure)) {}

BackendClient::BackendClient(Opener open, std::string failure, Delivery deliver)
    : mOpen(std::move(open)), mFailure(std::move(failure)), mCalls(std::move(deliver)) {}

// The order matters: queued calls hold `this` and use mBackend, so the backend may go only after
// Stop returns.
BackendClient::~BackendClient() {
    mCalls.Stop();  // runs every queued call first
    mBackend.reset();
}

// Opens lazily and returns null after a failed opening. Clearing mOpen makes a returned outcome
// final: a failure is kept in mOpenError and answers every later call without another try. If the
// opener throws, mOpen is still set, so the next call tries again.
server::Backend* BackendClient::Open() {
    if (mOpen) {
        auto opened = mOpen();
        mOpen = nullptr;
        if (opened.Ok())
            mBackend = std::move(opened.Value());
        else
            mOpenError = opened.Error();
    }
    return mBackend.get();
}

template <class Result, class Call>
void BackendClient::Enqueue(const char* name, Call call, BackendCallback<Result> onResult,
                                 BackendErrorCallback onError) {
    // The closure owns the call and both callbacks, since Enqueue returns before a worker gets to
    // them.
    mCalls.Run(name, std::string("backend ") + name,
               [this, call = std::move(call), onResult = std::move(onResult),
                onError = std::move(onError)](auto answer) {
                   try {
                       server::Backend* backend = Open();
                       if (!backend) return answer(ErrorAnswer(onError, *mOpenError));
                       auto outcome = call(*backend);
                       if (!outcome.Ok()) return answer(ErrorAnswer(onError, outcome.Error()));
                       // The result is moved into the closure because `outcome` ends with this
                       // call, while the answer may run later.
                       answer([onResult, result = std::move(outcome.Value())] {
                           if (onResult) onResult(result);
                       });
                   } catch (const std::exception& e) {
                       // An exception becomes an ordinary Internal error, so the caller still
                       // hears back: with mFailure "The offline backend failed" and a thrown "disk
                       // full", the message is "The offline backend failed: disk full".
                       answer(ErrorAnswer(onError, {server::ErrorCode::Internal, mFailure + ": " + e.what()}));
                   }
               });
}

template <class Result, class Request>
void BackendClient::AsPlayer(
    const char* name, server::Outcome<Result> (server::Backend::*method)(const std::string&, const Request&),
    const Request& request, BackendCallback<Result> onResult, BackendErrorCallback onError) {
    // The ticket is read when the call runs, not when it is queued, so a profile request queued
    // right behind a login already carries the ticket that login obtained. The request is captured
    // by value because the caller's object may be gone by then.
    Enqueue<Result>(
        name, [this, method, request](server::Backend& b) { return (b.*method)(mSessionTicket, request); },
        std::move(onResult), std::move(onError));
}

void BackendClient::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                           BackendCallback<LoginResult> onResult, BackendErrorCallback onError) {
    Enqueue<LoginResult>(
        "login",
        [this, request](server::Backend& b) {
            auto out = b.LoginWithCustomId(request);
            // Stored before the answer is delivered, so calls already waiting can use it. A failed
            // login leaves the earlier ticket in place.
            if (out.Ok()) mSessionTicket = out.Value().SessionTicket;
            return out;
        },
        std::move(onResult), std::move(onError));
}

void BackendClient::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                          BackendCallback<PlayerProfile> onResult, BackendErrorCallback onError) {
    // Result and Request are deduced from the method pointer, so the callback's type must match
    // what the backend method returns.
    AsPlayer("profile", &server::Backend::GetPlayerProfile, request, std::move(onResult), std::move(onError));
}

void BackendClient::UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                                    BackendCallback<UpdateDisplayNameResult> onResult,
                                                    BackendErrorCallback onError) {
    AsPlayer("update_name", &server::Backend::UpdateDisplayName, request, std::move(onResult), std::move(onError));
}

void BackendClient::UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                                        BackendErrorCallback onError) {
    AsPlayer("update_data", &server::Backend::UpdateUserData, request, std::move(onResult), std::move(onError));
}

void BackendClient::GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                                     BackendErrorCallback onError) {
    AsPlayer("get_data", &server::Backend::GetUserData, request, std::move(onResult), std::move(onError));
}

void BackendClient::GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                                             BackendCallback<GetPlayerStatisticsResult> onResult,
                                             BackendErrorCallback onError) {
    AsPlayer("get_stats", &server::Backend::GetPlayerStatistics, request, std::move(onResult), std::move(onError));
}

void BackendClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                                BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) {
    // Success carries no data here, but onResult still runs, with an Empty value.
    AsPlayer("update_stats", &server::Backend::UpdatePlayerStatistics, request, std::move(onResult),
             std::move(onError));
}

void BackendClient::GetLeaderboard(const GetLeaderboardRequest& request,
                                        BackendCallback<GetLeaderboardResult> onResult, BackendErrorCallback onError) {
    AsPlayer("leaderboard", &server::Backend::GetLeaderboard, request, std::move(onResult), std::move(onError));
}

void BackendClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                    BackendCallback<GetLeaderboardResult> onResult,
                                                    BackendErrorCallback onError) {
    AsPlayer("around", &server::Backend::GetLeaderboardAroundPlayer, request, std::move(onResult), std::move(onError));
}

void BackendClient::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                                    BackendCallback<EmptyResult> onResult,
                                                    BackendErrorCallback onError) {
    AsPlayer("validate", &server::Backend::ValidateGooglePlayPurchase, request, std::move(onResult),
             std::move(onError));
}

void BackendClient::StartTimedGame(const StartTimedGameRequest& request, BackendCallback<TimedGameStart> onResult,
                                        BackendErrorCallback onError) {
    AsPlayer("timed_start", &server::Backend::StartTimedGame, request, std::move(onResult), std::move(onError));
}

void BackendClient::SendTimedGameRecord(const TimedGameRecord& record, BackendCallback<TimedGameResult> onResult,
                                             BackendErrorCallback onError) {
    AsPlayer("timed_record", &server::Backend::SendTimedGameRecord, record, std::move(onResult), std::move(onError));
}

// Opening succeeds here, and it is each call on the OfflineBackend that fails with the reason. The
// calls run on the caller's thread, and posting the answers to the main-thread queue keeps
// callbacks from running inside the request that caused them.
OfflineBackendClient::OfflineBackendClient(std::string reason)
    : BackendClient(
          [reason]() -> server::Outcome<std::unique_ptr<server::Backend>> {
              return std::unique_ptr<server::Backend>(std::make_unique<OfflineBackend>(reason));
          },
          "The offline backend failed",
          [](const char*, std::function<void()> answer) { MainThread::Post(std::move(answer)); }) {}

}  // namespace engine
