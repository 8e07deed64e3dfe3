/*
 * Answers the game's backend calls from a BackendService inside the process, which keeps its data
 * in an SQLite file. Each public call copies its request into the server's type and gives Enqueue
 * a call and a conversion. The job opens the service on first use, runs the call on the worker and
 * posts the converted result, or an error, to the main thread. A successful login stores the
 * session ticket that later jobs read, so jobs must run one at a time and in the order they were
 * queued.
 */
#include "platform/services/EmbeddedBackendClient.h"

#include <sqlite3.h>

#include <ctime>
#include <exception>
#include <filesystem>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "server/BackendService.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

namespace engine {
namespace {

// The session ticket is left out on purpose of the type: LoginResult carries just the player and
// whether the account is new, and the ticket stays in this client.
LoginResult Convert(const server::LoginResponse& r) { return {r.PlayerId, r.NewlyCreated}; }
PlayerProfile Convert(const server::ProfileResponse& r) { return {r.PlayerId, r.DisplayName}; }
UpdateDisplayNameResult Convert(const server::DisplayNameResponse& r) { return {r.DisplayName}; }
EmptyResult Convert(const server::Empty&) { return {}; }

GetUserDataResult Convert(const server::GetUserDataResponse& r) {
    GetUserDataResult out;
    // The server sends bare values; the game's type wraps each in a UserDataRecord under the same
    // key.
    for (const auto& [key, value] : r.Data) out.Data[key] = UserDataRecord{value};
    return out;
}

GetPlayerStatisticsResult Convert(const server::GetStatisticsResponse& r) {
    GetPlayerStatisticsResult out;
    for (const auto& s : r.Statistics) out.Statistics.push_back({s.Name, s.Value});
    return out;
}

GetLeaderboardResult Convert(const server::LeaderboardResponse& r) {
    GetLeaderboardResult out;
    // The fields are filled by position, here and in the other conversions, so their order must
    // match the target struct; swapping two of the same type would still compile.
    for (const auto& row : r.Rows) out.Leaderboard.push_back({row.Position, row.Value, row.DisplayName, row.PlayerId});
    return out;
}

std::vector<server::Statistic> ToServer(const std::vector<StatisticValue>& statistics) {
    std::vector<server::Statistic> out;
    for (const auto& s : statistics) out.push_back({s.StatisticName, s.Value});
    return out;
}

// Called on the worker; the callback runs on the main thread with its own copy of the error.
// Without a callback the error is dropped.
void PostError(const BackendErrorCallback& onError, std::string message) {
    if (!onError) return;
    MainThread::Post([onError, error = BackendError{std::move(message)}] { onError(error); });
}

}  // namespace

// Starts from the server's defaults and changes the two session times and the error report, which
// goes to the game's log.
server::BackendSettings EmbeddedBackendClient::DefaultSettings() {
    server::BackendSettings settings;
    settings.SessionIdleTimeout = std::chrono::seconds(0);
    settings.SessionLifetime = std::chrono::seconds(0);
    settings.ReportInternalError = [](const std::string& detail) { Log::Error("Embedded game backend: " + detail); };
    return settings;
}

EmbeddedBackendClient::EmbeddedBackendClient(server::BackendSettings settings) : mSettings(std::move(settings)) {
    // Settled before the worker exists, since jobs read mSettings on the worker thread.
    if (mSettings.DatabasePath.empty()) mSettings.DatabasePath = Paths::DataFolder() / DatabaseFileName;
    mWorker = std::make_unique<ServiceWorker>();
}

EmbeddedBackendClient::~EmbeddedBackendClient() {
    // Queued jobs use mService and the other members through `this`, so the worker has to finish
    // before the service is closed.
    mWorker.reset();  // runs every queued call first
    mService.reset();
}

namespace {
// Whether the file's content is damaged (not a database, or failing SQLite's own
// check), as opposed to a file that cannot be opened at all.
bool IsDamaged(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file is a first run, not damage; the service's Open deals with it.
    if (!std::filesystem::exists(file, ec)) return false;
    try {
        server::SqliteDatabase db(file);
        server::SqliteStatement check = db.Prepare("PRAGMA quick_check");
        // quick_check answers one row, "ok", when it finds nothing wrong; no row or any other text
        // counts as damage.
        return !check.Step() || check.Text(0) != "ok";
    } catch (const server::SqliteError& e) {
        // SQLite's extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB)
        // & 0xff is 11, SQLITE_CORRUPT.
        const int primary = e.Code() & 0xff;
        // Other errors, such as a file that cannot be opened, are not damage: the file stays where
        // it is and Open reports the problem.
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    }
}

// Moves the file (and its log) aside as FILE.corrupt-STAMP.
bool MoveAside(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    // The stamp takes 15 characters and a terminator, well within the 32 bytes; with a size too
    // small strftime would leave the buffer unusable.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path aside = file;
    aside += std::string(".corrupt-") + stamp;
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        Log::Error("Embedded game backend: " + file.string() + " is damaged and cannot be moved aside: " +
                   ec.message());
        return false;
    }
    // SQLite finds these files by the database's name, so a log left behind would be taken for the
    // new database's. They get the moved file's name plus the same ending, which keeps the set
    // together.
    for (const char* extra : {"-wal", "-shm"}) {
        std::filesystem::path from = file;
        from += extra;
        std::filesystem::path to = aside;
        to += extra;
        if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
    }
    Log::Error("Embedded game backend: " + file.string() + " is damaged; moved it to " + aside.string() +
               " and starting a new one (the balances come back from the local settings)");
    return true;
}
}  // namespace

// Runs on the worker, from the job in Enqueue, so opening and checking the database never holds up
// the calling thread.
bool EmbeddedBackendClient::EnsureOpen() {
    if (!mOpenTried) {
        // Set before the attempt, so a failed open is not repeated by each call; later calls
        // answer the stored mOpenError.
        mOpenTried = true;
        // It only mirrors the local settings, so a damaged copy is rebuilt rather than kept failing.
        if (IsDamaged(mSettings.DatabasePath)) MoveAside(mSettings.DatabasePath);
        auto opened = server::BackendService::Open(mSettings);
        if (opened.Ok()) {
            mService = std::move(opened.Value());
        } else {
            mOpenError = "The embedded game backend is not available: " + opened.Error().Message;
            Log::Error(mOpenError);
        }
    }
    return mService != nullptr;
}

template <class Result, class Call, class ConvertFn>
void EmbeddedBackendClient::Enqueue(Call call, ConvertFn convert, BackendCallback<Result> onResult,
                                    BackendErrorCallback onError) {
    // The job owns its callbacks and its copy of the request, so the caller's arguments may be
    // gone when it runs. It does hold `this`, which the destructor makes good by draining the
    // worker first.
    auto job = [this, call = std::move(call), convert = std::move(convert), onResult = std::move(onResult),
                onError = std::move(onError)]() {
        try {
            // Opening inside the try turns an exception from it into an error answer too, instead
            // of letting it leave the job.
            if (!EnsureOpen()) return PostError(onError, mOpenError);
            auto outcome = call(*mService);
            if (!outcome.Ok()) return PostError(onError, outcome.Error().Message);
            // The conversion is done here on the worker, and the posted function holds the
            // finished result without `this`, so it may run after the client is destroyed.
            if (onResult) MainThread::Post([onResult, result = convert(outcome.Value())] { onResult(result); });
        } catch (const std::exception& e) {
            PostError(onError, std::string("The embedded game backend failed: ") + e.what());
        }
    };
    mWorker->Post(std::move(job));
}

void EmbeddedBackendClient::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                              BackendCallback<LoginResult> onResult, BackendErrorCallback onError) {
    // Copied now, because the request is a reference that need not outlive this call; the other
    // calls do the same.
    server::LoginRequest r{request.TitleId, request.CreateAccount, request.CustomId};
    Enqueue<LoginResult>(
        [this, r](server::BackendService& s) {
            auto out = s.LoginWithCustomId(r);
            // A failed login leaves the ticket of an earlier one in place. It is stored in the
            // job, not in onResult, so calls queued right after the login have it before the game
            // hears the answer.
            if (out.Ok()) mSessionTicket = out.Value().SessionTicket;
            return out;
        },
        [](const server::LoginResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void EmbeddedBackendClient::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                             BackendCallback<PlayerProfile> onResult, BackendErrorCallback onError) {
    server::ProfileRequest r{request.PlayerId};
    // The ticket is read when the job runs, not captured at the call: a captured one would miss a
    // login still in the queue, and reading it here would race with the worker.
    Enqueue<PlayerProfile>([this, r](server::BackendService& s) { return s.GetPlayerProfile(mSessionTicket, r); },
                           [](const server::ProfileResponse& v) { return Convert(v); }, std::move(onResult),
                           std::move(onError));
}

void EmbeddedBackendClient::UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                                       BackendCallback<UpdateDisplayNameResult> onResult,
                                                       BackendErrorCallback onError) {
    // The answer carries a name of its own, so the game should show the one in the result and not
    // assume the one it asked for.
    server::DisplayNameRequest r{request.DisplayName};
    Enqueue<UpdateDisplayNameResult>(
        [this, r](server::BackendService& s) { return s.UpdateDisplayName(mSessionTicket, r); },
        [](const server::DisplayNameResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void EmbeddedBackendClient::UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                                           BackendErrorCallback onError) {
    server::UpdateUserDataRequest r{request.Data};
    // The server's empty answer becomes an EmptyResult: success is told just by onResult being
    // called.
    Enqueue<EmptyResult>([this, r](server::BackendService& s) { return s.UpdateUserData(mSessionTicket, r); },
                         [](const server::Empty& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void EmbeddedBackendClient::GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                                        BackendErrorCallback onError) {
    // The keys go through unchanged; which of them come back in Data is up to the service.
    server::GetUserDataRequest r{request.Keys};
    Enqueue<GetUserDataResult>([this, r](server::BackendService& s) { return s.GetUserData(mSessionTicket, r); },
                               [](const server::GetUserDataResponse& v) { return Convert(v); }, std::move(onResult),
                               std::move(onError));
}

void EmbeddedBackendClient::GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                                                BackendCallback<GetPlayerStatisticsResult> onResult,
                                                BackendErrorCallback onError) {
    // Names go in alone, and each statistic comes back as a name and value pair in the order the
    // service lists them.
    server::GetStatisticsRequest r{request.StatisticNames};
    Enqueue<GetPlayerStatisticsResult>(
        [this, r](server::BackendService& s) { return s.GetPlayerStatistics(mSessionTicket, r); },
        [](const server::GetStatisticsResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void EmbeddedBackendClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                                   BackendCallback<EmptyResult> onResult,
                                                   BackendErrorCallback onError) {
    // ToServer builds a new vector in the server's type, so the job shares nothing with the
    // caller's list.
    server::UpdateStatisticsRequest r{ToServer(request.Statistics)};
    Enqueue<EmptyResult>([this, r](server::BackendService& s) { return s.UpdatePlayerStatistics(mSessionTicket, r); },
                         [](const server::Empty& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void EmbeddedBackendClient::GetLeaderboard(const GetLeaderboardRequest& request,
                                           BackendCallback<GetLeaderboardResult> onResult,
                                           BackendErrorCallback onError) {
    // Filled by position: the start comes before the count, and both must keep that order.
    server::LeaderboardRequest r{request.StatisticName, request.StartPosition, request.MaxResultsCount};
    Enqueue<GetLeaderboardResult>([this, r](server::BackendService& s) { return s.GetLeaderboard(mSessionTicket, r); },
                                  [](const server::LeaderboardResponse& v) { return Convert(v); }, std::move(onResult),
                                  std::move(onError));
}

void EmbeddedBackendClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                       BackendCallback<GetLeaderboardResult> onResult,
                                                       BackendErrorCallback onError) {
    // The request has no player in it, so the session ticket alone tells the service who is
    // asking.
    server::LeaderboardAroundPlayerRequest r{request.StatisticName, request.MaxResultsCount};
    Enqueue<GetLeaderboardResult>(
        [this, r](server::BackendService& s) { return s.GetLeaderboardAroundPlayer(mSessionTicket, r); },
        [](const server::LeaderboardResponse& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

void EmbeddedBackendClient::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                                       BackendCallback<EmptyResult> onResult,
                                                       BackendErrorCallback onError) {
    // The receipt and signature are passed on as they came, with no check on this side; the
    // service decides, and a refusal reaches the game through onError.
    server::GooglePlayPurchaseRequest r{request.CurrencyCode, request.PurchasePrice, request.ReceiptJson,
                                        request.Signature};
    Enqueue<EmptyResult>(
        [this, r](server::BackendService& s) { return s.ValidateGooglePlayPurchase(mSessionTicket, r); },
        [](const server::Empty& v) { return Convert(v); }, std::move(onResult), std::move(onError));
}

}  // namespace engine
