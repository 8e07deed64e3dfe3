/*
 * Answers the requests of a game's players and of its operator, checking each one before it is
 * acted on. Open refuses unusable settings and prepares the storage, then builds the service. A
 * player first logs in to get a session ticket; later player calls hand that ticket to AsPlayer,
 * which finds its owner and runs the work inside Guarded. Guarded turns exceptions into error
 * outcomes, so storage and session calls belong inside it. Operator calls use Guarded without a
 * ticket. Sessions, storage and the clock are shared by all requests, while the ticket checked
 * beforehand is kept per thread.
 */
#include "server/BackendService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "contract/RemoteValues.h"
#include "contract/TextRules.h"
#include "server/TimedGame.h"
#include "server/BoardKey.h"
#include "server/CryptoUtil.h"
#include "server/GooglePlayReceiptVerifier.h"
#include "server/NoWaiting.h"
#include "server/SessionRegistry.h"
#include "server/SqliteStorage.h"

namespace server {
namespace {

// The two texts a caller sees after Guarded has caught an exception: the first for a general
// failure, the second when a StorageError says the database is unavailable.
const char* kInternalMessage = "The backend could not complete the request; try again later";
const char* kUnavailableMessage = "The backend's database is not reachable at the moment; try again later";

// Builds the end of a refusal: "A user data key", 100 and "characters" give "A user data key is
// longer than 100 characters".
std::string Limit(const char* what, int limit, const char* unit) {
    return std::string(what) + " is longer than " + std::to_string(limit) + " " + unit;
}

// The message for a refused name, or nullopt when the name is fine.
std::optional<ServiceError> NameError(const NameCheck& check, const std::string& what, int maxLength) {
    // The cases are listed without a default label, so a compiler that warns about unhandled enum
    // values can point here when NameProblem grows.
    switch (check.Problem) {
        case NameProblem::None: return std::nullopt;
        case NameProblem::Empty: return Fail(ErrorCode::InvalidRequest, what + " is empty");
        case NameProblem::NotText:
            return Fail(ErrorCode::InvalidRequest, what + " holds control characters or is not valid UTF-8 text");
        case NameProblem::DirectionControl:
            return Fail(ErrorCode::InvalidRequest, what + " holds characters that change the text direction");
        case NameProblem::Invisible: return Fail(ErrorCode::InvalidRequest, what + " has no visible character");
        case NameProblem::Hidden:
            return Fail(ErrorCode::InvalidRequest,
                        what + " holds characters that hide in the text (zero-width, tags, blanks, "
                               "noncharacters or stacked marks)");
        // maxLength only fills in the text; CheckName did the measuring, so both must be given the
        // same limit.
        case NameProblem::TooLong:
            return Fail(ErrorCode::InvalidRequest,
                        what + " is longer than " + std::to_string(maxLength) + " characters");
    }
    // A value outside the cases above ends here and is refused rather than let through.
    return Fail(ErrorCode::InvalidRequest, what + " is refused");
}

// Compares plain ASCII ranges, so the answer does not depend on the locale and bytes of accented
// or other non-ASCII letters are refused. The test for empty text is needed because all_of is true
// for an empty range. "free_refill" passes, "free refill" does not; the length is left to the
// caller.
bool IsIdentifierText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

}  // namespace

// The settings are moved into mSettings and the later initialisers read them from there. Members
// are initialised in the order the class declares them, so mSettings must stay declared before
// those that use it. The body uses the storage without a null test; Open has refused a null one
// before this point.
BackendService::BackendService(BackendSettings settings, std::unique_ptr<Storage> storage)
    : mSettings(std::move(settings)),
      mStatistics(mSettings.Statistics.begin(), mSettings.Statistics.end()),
      mProducts(mSettings.ProductIds.begin(), mSettings.ProductIds.end()),
      mStorage(std::move(storage)),
      mVerifier(std::make_unique<GooglePlayReceiptVerifier>(mSettings.GooglePlayPublicKey)) {
    const SessionLimits limits{mSettings.SessionIdleTimeout, mSettings.SessionLifetime, mSettings.SessionsPerPlayer,
                               mSettings.MaxSessions};
    // Wall-clock milliseconds from the system clock, used unless the settings bring a clock of
    // their own.
    std::function<std::int64_t()> wallMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // A clock in the settings replaces the system clock for sessions and timed games alike. The
    // lambda holds its own copy of the function, so it does not depend on this object's address.
    if (mSettings.Now)
        wallMs = [now = mSettings.Now] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
        };
    mWallMs = wallMs;
    // The storage is asked first for sessions of its own kind; when it has none to give, a
    // SessionRegistry with the same limits keeps them.
    mSessions = mStorage->SharedSessions(limits, wallMs);
    if (!mSessions) mSessions = std::make_unique<SessionRegistry>(limits, mSettings.Now);
}

// Defined here, where the headers of the storage, session and verifier types are included, so the
// owned objects are deleted as complete types.
BackendService::~BackendService() = default;

// Opens the SQLite file named in the settings and passes it on to the other Open, which checks the
// remaining settings.
Outcome<std::unique_ptr<BackendService>> BackendService::Open(BackendSettings settings) {
    if (settings.DatabasePath.empty()) return Fail(ErrorCode::NotConfigured, "No backend database file is set");
    std::unique_ptr<Storage> storage;
    // Only the opening of the database is inside this try; the second Open has its own handling
    // for its storage calls.
    try {
        storage = std::make_unique<SqliteStorage>(
            SqliteOptions{settings.DatabasePath, settings.ReadConnections, settings.SyncEveryCommit});
    } catch (const std::exception& e) {
        // Opening is the operator's business: the reason is the message.
        return Fail(ErrorCode::Internal, std::string("Backend database error: ") + e.what());
    }
    // The options above took a copy of the path, so the settings are still whole when they are
    // moved here.
    return Open(std::move(settings), std::move(storage));
}

// Works with whatever Storage it is given. The settings are checked before the name forms are
// filled in, so a wrong configuration fails without a write to the database.
Outcome<std::unique_ptr<BackendService>> BackendService::Open(BackendSettings settings,
                                                              std::unique_ptr<Storage> storage) {
    if (!storage) return Fail(ErrorCode::NotConfigured, "No backend storage is set");
    if (settings.TitleId.empty()) return Fail(ErrorCode::NotConfigured, "No backend title identifier is set");
    // A name that fails CheckName could not be reported by a player, because
    // UpdatePlayerStatistics runs the same check before its lookup. Names with spaces around them
    // are refused too, since that lookup compares the exact text.
    for (const auto& name : settings.Statistics)
        if (auto problem = NameError(CheckName(name, BackendLimits::MaxStatisticNameLength), "A statistic name",
                                     BackendLimits::MaxStatisticNameLength);
            problem || name != TrimSpace(name))
            return Fail(ErrorCode::NotConfigured, "The configured statistic name \"" + name + "\" is not usable");
    if (settings.NameSkeleton) {
        // Names stored before names were compared get their look-alike forms, a batch at a time.
        try {
            // The last row handled so far. Each batch asks for names after it, so the loop moves
            // on even if a name's form comes out empty.
            std::int64_t after = 0;
            // With 4500 such names and full batches, the loop handles 2000, 2000 and 500 names,
            // then stops on an empty fourth batch.
            for (auto names = storage->NamesWithoutSkeleton(after, 2000); !names.empty();
                 names = storage->NamesWithoutSkeleton(after, 2000)) {
                after = names.back().first;
                // The form overwrites the name within the pair, so the same list goes back to the
                // storage as rows with their forms.
                for (auto& [row, name] : names) name = settings.NameSkeleton(name);
                storage->SetNameSkeletons(names);
            }
        } catch (const std::exception& e) {
            return Fail(ErrorCode::Internal, std::string("Backend database error: ") + e.what());
        }
    }
    return std::unique_ptr<BackendService>(new BackendService(std::move(settings), std::move(storage)));
}

// Runs the work and turns a thrown exception into an error outcome; an outcome the work returns
// itself passes through unchanged. Handlers are tried in the order they are written, so WouldWait
// and StorageError must stay ahead of the general std::exception.
template <class T, class Work>
Outcome<T> BackendService::Guarded(Work&& work) {
    try {
        return work();
    } catch (const WouldWait&) {
        throw;  // the caller serves the request again where it may wait
    } catch (const StorageError& e) {
        // The database's own words can name tables, files and values: the operator
        // hears them, the caller does not.
        if (mSettings.ReportInternalError) mSettings.ReportInternalError(e.what());
        // A database out of reach gets its own code, so the caller can tell an outage from a
        // failure inside the request.
        if (e.Unavailable()) return Fail(ErrorCode::Unavailable, kUnavailableMessage);
        return Fail(ErrorCode::Internal, kInternalMessage);
    } catch (const std::exception& e) {
        // Covers what does not come from the storage, such as a failed allocation or a number that
        // cannot be parsed. The caller gets the fixed text here too.
        if (mSettings.ReportInternalError) mSettings.ReportInternalError(e.what());
        return Fail(ErrorCode::Internal, kInternalMessage);
    }
}

namespace {
// The ticket checked at the start of the request this thread serves.
struct CheckedOnThread {
    // A null Service means that no ticket is marked as checked on this thread. The three pointers
    // are borrowed: the service, the ticket and the owner belong to the code that made the
    // CheckedTicket.
    const BackendService* Service = nullptr;
    const std::string* Ticket = nullptr;
    const SessionOwner* Owner = nullptr;
};
// One slot for each thread, so requests served at the same time do not see each other's caller.
thread_local CheckedOnThread tChecked;
}  // namespace

// While this object lives, AsPlayer on the same thread accepts the given ticket without looking it
// up again. The ticket and the owner are kept by address, so both must outlive this object. There
// is a single slot per thread: a second CheckedTicket replaces the first and clears the slot when
// it ends, so they must not be nested.
BackendService::CheckedTicket::CheckedTicket(const BackendService& service, const std::string& ticket,
                                             const SessionOwner& owner) {
    tChecked = {&service, &ticket, &owner};
}

// Clears the slot of the thread it runs on, so it has to end on the thread that made it. Otherwise
// the old slot would go on pointing at a finished request.
BackendService::CheckedTicket::~CheckedTicket() { tChecked = {}; }

// Finds out who is calling and runs the work with that owner under Guarded; without a valid
// session the work does not run. The owner comes from the CheckedTicket slot if it fits, otherwise
// from Authenticate.
template <class T, class Work>
Outcome<T> BackendService::AsPlayer(const std::string& sessionTicket, Work&& work) {
    // The service is compared first because the ticket pointer is null in an empty slot; a null
    // Service cannot equal this, so the pointer is then not followed. Comparing the text keeps a
    // call with a different ticket from running as the wrong player.
    if (tChecked.Service == this && *tChecked.Ticket == sessionTicket) {
        // A copy, so the work does not depend on the slot or on the object it points to.
        const SessionOwner owner = *tChecked.Owner;
        return Guarded<T>([&]() -> Outcome<T> { return work(owner); });
    }
    // Authenticate has a Guarded of its own, so a failed session lookup arrives here as an error
    // outcome and is passed on.
    auto caller = Authenticate(sessionTicket);
    if (!caller) return caller.Error();
    return Guarded<T>([&]() -> Outcome<T> { return work(caller.Value()); });
}

// Turns a ticket into its owner, or into NotAuthenticated. An ended ticket and one that never
// existed get the same answer, as the lookup does not tell them apart.
Outcome<SessionOwner> BackendService::Authenticate(const std::string& sessionTicket) {
    if (sessionTicket.empty()) return Fail(ErrorCode::NotAuthenticated, "Not logged in");
    return Guarded<SessionOwner>([&]() -> Outcome<SessionOwner> {
        auto owner = mSessions->Find(sessionTicket);
        if (!owner) return Fail(ErrorCode::NotAuthenticated, "The session has ended or is unknown; log in again");
        return *owner;
    });
}

// Asks for the owner through FindInMemory and gives no reason when there is no answer: an empty
// ticket, a ticket not found and an exception all give nullopt. Nullopt therefore does not prove
// that the session has ended; Authenticate gives the full answer.
std::optional<SessionOwner> BackendService::AuthenticateInMemory(const std::string& sessionTicket) {
    if (sessionTicket.empty()) return std::nullopt;
    try {
        return mSessions->FindInMemory(sessionTicket);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The outcome is dropped, so the caller is not told of a failure, though Guarded still reports one
// to the operator. A WouldWait passes through as it does elsewhere.
void BackendService::Logout(const std::string& sessionTicket) {
    Guarded<Empty>([&]() -> Outcome<Empty> {
        mSessions->Close(sessionTicket);
        return Empty{};
    });
}

// Finds or makes the account for a custom identifier and opens a session for it. There is no
// ticket yet, so the work goes to Guarded directly instead of through AsPlayer.
Outcome<LoginResponse> BackendService::LoginWithCustomId(const LoginRequest& request) {
    if (request.TitleId.empty()) return Fail(ErrorCode::InvalidRequest, "A title identifier is required");
    if (request.TitleId != mSettings.TitleId)
        return Fail(ErrorCode::InvalidRequest, "The title identifier does not match this backend");
    if (request.CustomId.empty()) return Fail(ErrorCode::InvalidRequest, "A custom identifier is required");
    // Only noted at this point. Whether a short identifier is refused depends on whether an
    // account already has it, which LoginPlayer has to tell first.
    const bool tooShort = request.CustomId.size() < static_cast<std::size_t>(BackendLimits::MinCustomIdLength);
    const auto tooShortError = [] {
        return Fail(ErrorCode::InvalidRequest, "The custom identifier is shorter than " +
                                                   std::to_string(BackendLimits::MinCustomIdLength) + " bytes");
    };
    // Tested before the digest is made, so an overlong text is turned away without being hashed.
    if (request.CustomId.size() > static_cast<std::size_t>(BackendLimits::MaxCustomIdLength))
        return Fail(ErrorCode::InvalidRequest,
                    Limit("The custom identifier", BackendLimits::MaxCustomIdLength, "characters"));
    // The identifier works as the player's password, so only its digest is kept.
    const auto idHash = CryptoUtil::Sha256Hex(request.CustomId);
    if (!idHash) return Fail(ErrorCode::Internal, "The custom identifier could not be digested");
    return Guarded<LoginResponse>([&]() -> Outcome<LoginResponse> {
        bool created = false;
        auto player = mStorage->LoginPlayer(*idHash);
        // Comes before the CreateAccount test, so a short identifier without an account gets the
        // same error whether or not the request wants an account made.
        if (!player && tooShort) return tooShortError();
        if (!player) {
            if (!request.CreateAccount)
                return Fail(ErrorCode::NotFound, "No account has this custom identifier (create-account is off)");
            // A new candidate is drawn whenever CreatePlayer gives no player back, up to eight
            // times; the loop ends with the first player returned.
            for (int attempt = 0; attempt < 8 && !player; ++attempt) {
                const std::string candidate = CryptoUtil::RandomHex(8);
                // No random text could be drawn, so further tries are pointless; the test after
                // the loop reports the failure.
                if (candidate.empty()) break;
                player = mStorage->CreatePlayer(*idHash, candidate);
                // A player returned under an identifier other than the candidate was not made by
                // this call, for example when another login with the same custom identifier came
                // first. The response then says that no account was created.
                created = player && player->PlayerId == candidate;
            }
            if (!player) return Fail(ErrorCode::Internal, "Could not make a new player identifier");
        }
        // An account made before identifiers had a least length keeps working and
        // is offered a strong identifier; its own works until the new one is used.
        std::string newId;
        if (tooShort) {
            // The new identifier itself goes only into the response, while the storage gets its
            // digest. An empty newId gives no digest, so the one test below covers both ways this
            // can fail.
            newId = CryptoUtil::RandomHex(16);
            const auto newHash = newId.empty() ? std::nullopt : CryptoUtil::Sha256Hex(newId);
            if (!newHash) return Fail(ErrorCode::Internal, "Could not make a new custom identifier");
            // Stored before the response is built, so the player is not handed an identifier that
            // the storage does not know about.
            mStorage->OfferCustomId(player->Row, *newHash);
        }
        // Opened after the other steps that can fail, so a login refused earlier leaves no session
        // behind to count against the limits.
        std::string ticket = mSessions->Open({player->Row, player->PlayerId});
        if (ticket.empty()) return Fail(ErrorCode::Internal, "Could not make a session ticket");
        // newId is empty unless the identifier used for this login was a short one.
        return LoginResponse{player->PlayerId, created, std::move(ticket), std::move(newId)};
    });
}

// An empty PlayerId asks for the caller's own profile. A logged-in player may also ask for someone
// else's, and the answer holds nothing beyond the identifier and the display name.
Outcome<ProfileResponse> BackendService::GetPlayerProfile(const std::string& sessionTicket,
                                                          const ProfileRequest& request) {
    return AsPlayer<ProfileResponse>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<ProfileResponse> {
        const std::string& wanted = request.PlayerId.empty() ? caller.PlayerId : request.PlayerId;
        auto player = mStorage->FindPlayer(wanted);
        if (!player) return Fail(ErrorCode::NotFound, "No player has this identifier");
        return ProfileResponse{player->PlayerId, player->DisplayName};
    });
}

Outcome<DisplayNameResponse> BackendService::UpdateDisplayName(const std::string& sessionTicket,
                                                               const DisplayNameRequest& request) {
    return AsPlayer<DisplayNameResponse>(
        sessionTicket, [&](const SessionOwner& caller) -> Outcome<DisplayNameResponse> {
            // The name that is compared, stored and sent back is check.Name, the form CheckName
            // returns, so the game can show exactly what was kept.
            auto check = CheckName(request.DisplayName, BackendLimits::MaxDisplayNameLength);
            if (auto problem = NameError(check, "The display name", BackendLimits::MaxDisplayNameLength))
                return *problem;
            const std::string skeleton = mSettings.NameSkeleton ? mSettings.NameSkeleton(check.Name) : std::string();
            // The look-alike test is left to the storage call that writes the name. Asking first
            // and writing afterwards would leave a gap in which another player could take a
            // similar name.
            if (mStorage->SetDisplayName(caller.PlayerRow, check.Name, skeleton) == NameOutcome::LooksLikeAnother)
                return Fail(ErrorCode::Conflict, "The display name looks like another player's name");
            return DisplayNameResponse{check.Name};
        });
}

Outcome<Empty> BackendService::UpdateUserData(const std::string& sessionTicket, const UpdateUserDataRequest& request) {
    return AsPlayer<Empty>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<Empty> {
        if (request.Data.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataKeysPerRequest))
            return Fail(ErrorCode::InvalidRequest, "At most " +
                                                       std::to_string(BackendLimits::MaxUserDataKeysPerRequest) +
                                                       " user data keys can be updated at once");
        // All entries are checked before the single write below, so one bad key or value refuses
        // the whole request and leaves the player's data as it was.
        for (const auto& [key, value] : request.Data) {
            if (key.empty()) return Fail(ErrorCode::InvalidRequest, "A user data key is empty");
            if (key.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataKeyLength))
                return Fail(ErrorCode::InvalidRequest,
                            Limit("A user data key", BackendLimits::MaxUserDataKeyLength, "characters"));
            if (value.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataValueBytes))
                return Fail(ErrorCode::InvalidRequest, "The user data value of a key is larger than " +
                                                           std::to_string(BackendLimits::MaxUserDataValueBytes) +
                                                           " bytes");
        }
        // These totals cover what the player already has plus this request, so they can only be
        // judged by the storage; the checks above look at the request alone.
        const UserDataQuota quota{BackendLimits::MaxUserDataKeysPerPlayer, BackendLimits::MaxUserDataBytesPerPlayer};
        if (mStorage->UpdateUserData(caller.PlayerRow, request.Data, quota) == WriteOutcome::OverQuota)
            return Fail(ErrorCode::QuotaExceeded, "A player keeps at most " + std::to_string(quota.MaxKeys) +
                                                      " user data keys and " + std::to_string(quota.MaxBytes) +
                                                      " bytes of user data");
        return Empty{};
    });
}

Outcome<GetUserDataResponse> BackendService::GetUserData(const std::string& sessionTicket,
                                                         const GetUserDataRequest& request) {
    return AsPlayer<GetUserDataResponse>(
        sessionTicket, [&](const SessionOwner& caller) -> Outcome<GetUserDataResponse> {
            // A player cannot have more keys than this limit, so a longer list could not find
            // anything more.
            if (request.Keys.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataKeysPerPlayer))
                return Fail(ErrorCode::InvalidRequest, "At most " +
                                                           std::to_string(BackendLimits::MaxUserDataKeysPerPlayer) +
                                                           " user data keys can be read at once");
            return GetUserDataResponse{mStorage->GetUserData(caller.PlayerRow, request.Keys)};
        });
}

Outcome<Empty> BackendService::UpdatePlayerStatistics(const std::string& sessionTicket,
                                                      const UpdateStatisticsRequest& request) {
    return AsPlayer<Empty>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<Empty> {
        if (request.Statistics.size() > static_cast<std::size_t>(BackendLimits::MaxStatisticsPerRequest))
            return Fail(ErrorCode::InvalidRequest, "At most " + std::to_string(BackendLimits::MaxStatisticsPerRequest) +
                                                       " statistics can be updated at once");
        // Collected first and written in one call after the loop, so a refused entry keeps the
        // entries before it from being stored.
        std::vector<StoredStatistic> statistics;
        for (const auto& statistic : request.Statistics) {
            if (auto problem = NameError(CheckName(statistic.Name, BackendLimits::MaxStatisticNameLength),
                                         "A statistic name", BackendLimits::MaxStatisticNameLength))
                return *problem;
            // Compares the text exactly as it was sent with the configured names, so a different
            // case or an added space means an unknown statistic.
            if (!mStatistics.contains(statistic.Name))
                return Fail(ErrorCode::InvalidRequest, "This backend keeps no statistic of that name");
            // A timed board changes only through SendTimedGameRecord, where the score is worked
            // out here. An attempt to set it directly is counted by Refuse; this comes after the
            // lookup above, so the counted name is a configured one.
            if (mSettings.TimedBoards.contains(statistic.Name))
                return Refuse(statistic.Name,
                              Fail(ErrorCode::RankedBoard,
                                   "This board takes scores only from the checked records of timed games"));
            statistics.push_back({statistic.Name, statistic.Value});
        }
        // The limit counts the statistics a player has in all, not those of this request, so the
        // storage decides.
        if (mStorage->UpdateStatistics(caller.PlayerRow, statistics, BackendLimits::MaxStatisticsPerPlayer) ==
            WriteOutcome::OverQuota)
            return Fail(
                ErrorCode::QuotaExceeded,
                "A player keeps at most " + std::to_string(BackendLimits::MaxStatisticsPerPlayer) + " statistics");
        return Empty{};
    });
}

Outcome<GetStatisticsResponse> BackendService::GetPlayerStatistics(const std::string& sessionTicket,
                                                                   const GetStatisticsRequest& request) {
    return AsPlayer<GetStatisticsResponse>(
        sessionTicket, [&](const SessionOwner& caller) -> Outcome<GetStatisticsResponse> {
            if (request.Names.size() > static_cast<std::size_t>(BackendLimits::MaxStatisticsPerPlayer))
                return Fail(ErrorCode::InvalidRequest, "At most " +
                                                           std::to_string(BackendLimits::MaxStatisticsPerPlayer) +
                                                           " statistics can be read at once");
            GetStatisticsResponse response;
            // The list belongs to this call alone, so the names are moved out of it instead of
            // copied.
            for (auto& s : mStorage->GetStatistics(caller.PlayerRow, request.Names))
                response.Statistics.push_back({std::move(s.Name), s.Value});
            return response;
        });
}

// Counts a refusal under the board and the name of its error code, then returns the error
// unchanged so it can stand in a return statement. A second record for a finished game adds one
// under AlreadyRecorded for its board. It writes to the storage, so it must be called inside
// Guarded. OperatorTimedRefusals reads the counts.
ServiceError BackendService::Refuse(const std::string& board, ServiceError error) {
    mStorage->CountRefusal(board, ErrorCodeName(error.Code));
    return error;
}

// Draws the game's identifier and seed and notes its start time here rather than taking them from
// the request. SendTimedGameRecord later replays from this stored seed and measures from this
// stored start, so a record is judged by values the player did not choose.
Outcome<TimedGameStart> BackendService::StartTimedGame(const std::string& sessionTicket,
                                                       const StartTimedGameRequest& request) {
    return AsPlayer<TimedGameStart>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<TimedGameStart> {
        // TimedBoards maps a board's name to the length of its games in seconds.
        const auto board = mSettings.TimedBoards.find(request.Board);
        if (board == mSettings.TimedBoards.end())
            return Fail(ErrorCode::InvalidRequest, "This backend has no timed board of that name");
        const std::string id = CryptoUtil::RandomHex(16);
        const std::string seedHex = CryptoUtil::RandomHex(4);
        if (id.empty() || seedHex.empty()) return Fail(ErrorCode::Internal, "Could not draw a game identifier");
        // The hex text is read as a base 16 number, so "0000002a" would give the seed 42. The last
        // field marks the game as not yet closed.
        TimedGameRow game{id, caller.PlayerRow, board->first, static_cast<std::uint32_t>(std::stoul(seedHex, nullptr, 16)),
                          board->second, mWallMs(), false};
        // The row is stored before the answer goes out, so the record that follows finds its game.
        mStorage->CreateTimedGame(game);
        return TimedGameStart{game.GameId, game.Seconds, game.Seed};
    });
}

// Takes the record of a timed game once, replays it from the stored seed and stores the replayed
// result. The order is owner, closed, time limit, replay, and the game is closed last, so a
// refused record leaves it open.
Outcome<TimedGameResult> BackendService::SendTimedGameRecord(const std::string& sessionTicket,
                                                             const TimedGameRecord& record) {
    // Read before the session and game lookups, so time spent waiting for the database is not
    // counted against the player.
    const std::int64_t arrived = mWallMs();
    return AsPlayer<TimedGameResult>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<TimedGameResult> {
        if (record.GameId.empty() || record.GameId.size() > 64)
            return Fail(ErrorCode::InvalidRequest, "A game identifier is required");
        const auto game = mStorage->FindTimedGame(record.GameId);
        if (!game) return Fail(ErrorCode::NotFound, "No timed game has this identifier");
        // Tested before the state and the age of the game, so another player learns nothing about
        // either.
        if (game->PlayerRow != caller.PlayerRow)
            return Refuse(game->Board, Fail(ErrorCode::NotYourGame, "This timed game was started by another player"));
        // An early answer that spares the replay. It is not the final word, since another record
        // may close the game before CloseTimedGame runs.
        if (game->Closed)
            return Refuse(game->Board, Fail(ErrorCode::AlreadyRecorded, "This game's record was taken already"));
        // A clock set back between start and arrival would give a negative time, which counts as
        // zero: a start at 5000 and an arrival at 4800 give 0 ms, not -200.
        const std::chrono::milliseconds since{std::max<std::int64_t>(0, arrived - game->StartedMs)};
        if (since > mSettings.TimedRecordLimit)
            return Refuse(game->Board, Fail(ErrorCode::RecordExpired, "The record came after the limit for its game"));
        const TimedWindow window{std::chrono::seconds(game->Seconds), since, mSettings.TimedRecordGrace};
        // Comes before the check because CheckTimedRecord also needs the final ranks found by the
        // replay. The hands, mistakes and score stored below come from the replay too, not from
        // totals sent by the game.
        const TimedReplay replay = ReplayTimedGame(game->Seed, record.Hands);
        if (auto problem = CheckTimedRecord(record.Hands, window, replay.FinalRanks))
            return Refuse(game->Board, *problem);
        switch (mStorage->CloseTimedGame(game->GameId, replay.Hands, replay.Mistakes, replay.Score,
                                         BackendLimits::MaxStatisticsPerPlayer)) {
            case CloseOutcome::Closed: break;
            // Two copies of one record can both pass the earlier test on Closed. The storage lets
            // one of them close the game, and the other gets the same answer as a late repeat.
            case CloseOutcome::AlreadyClosed:
                return Refuse(game->Board, Fail(ErrorCode::AlreadyRecorded, "This game's record was taken already"));
            // Returned without Refuse: the limit concerns the player's account, not the record, so
            // it is left out of the board's counts.
            case CloseOutcome::OverQuota:
                return Fail(ErrorCode::QuotaExceeded, "A player keeps at most " +
                                                          std::to_string(BackendLimits::MaxStatisticsPerPlayer) +
                                                          " statistics");
        }
        // Best starts as this game's score and is replaced by the value stored for the board, if
        // there is one. A game of 40 with 55 stored returns a score of 40 and a best of 55.
        TimedGameResult result{replay.Hands, replay.Mistakes, replay.Score, replay.Score};
        for (const auto& s : mStorage->GetStatistics(caller.PlayerRow, {game->Board})) result.Best = s.Value;
        return result;
    });
}

// Like the other operator calls it takes no ticket and does not ask who is calling, so the code
// that exposes it has to make sure of that.
Outcome<std::vector<RefusalCount>> BackendService::OperatorTimedRefusals() {
    return Guarded<std::vector<RefusalCount>>(
        [&]() -> Outcome<std::vector<RefusalCount>> { return mStorage->Refusals(); });
}

namespace {
// The checks shared by both leaderboard requests. It does not ask whether the board exists; the
// name goes on to the storage as it is.
std::optional<ServiceError> CheckBoardRequest(const std::string& statisticName, int maxResults) {
    if (statisticName.empty()) return Fail(ErrorCode::InvalidRequest, "A statistic name is required");
    // A cheap limit in bytes: a UTF-8 character takes at most four, so a name limit of 50
    // characters would allow 200 bytes here.
    if (statisticName.size() > 4 * static_cast<std::size_t>(BackendLimits::MaxStatisticNameLength))
        return Fail(ErrorCode::InvalidRequest, "The statistic name is too long");
    if (maxResults < 1 || maxResults > BackendLimits::MaxLeaderboardResults)
        return Fail(ErrorCode::InvalidRequest, "The maximum number of results must be between 1 and " +
                                                   std::to_string(BackendLimits::MaxLeaderboardResults));
    return std::nullopt;
}
}  // namespace

Outcome<LeaderboardResponse> BackendService::GetLeaderboard(const std::string& sessionTicket,
                                                            const LeaderboardRequest& request) {
    // The owner is not used, because the board reads the same for everyone; the ticket only proves
    // that the caller is logged in.
    return AsPlayer<LeaderboardResponse>(sessionTicket, [&](const SessionOwner&) -> Outcome<LeaderboardResponse> {
        if (auto problem = CheckBoardRequest(request.StatisticName, request.MaxResultsCount)) return *problem;
        if (request.StartPosition < 0)
            return Fail(ErrorCode::InvalidRequest, "The start position must not be negative");
        return LeaderboardResponse{
            mStorage->ReadBoard(request.StatisticName, request.StartPosition, request.MaxResultsCount)};
    });
}

// Takes no start position: the storage finds the place from the caller's row, so a player can ask
// only for the surroundings of their own entry.
Outcome<LeaderboardResponse> BackendService::GetLeaderboardAroundPlayer(const std::string& sessionTicket,
                                                                        const LeaderboardAroundPlayerRequest& request) {
    return AsPlayer<LeaderboardResponse>(
        sessionTicket, [&](const SessionOwner& caller) -> Outcome<LeaderboardResponse> {
            if (auto problem = CheckBoardRequest(request.StatisticName, request.MaxResultsCount)) return *problem;
            return LeaderboardResponse{
                mStorage->ReadAroundPlayer(request.StatisticName, caller.PlayerRow, request.MaxResultsCount)};
        });
}

// Checks a Google Play receipt and records its purchase once. The signature is verified before the
// receipt is parsed, so its fields are read only from text that Google Play signed, and the claim
// comes last, after every field has passed.
Outcome<Empty> BackendService::ValidateGooglePlayPurchase(const std::string& sessionTicket,
                                                          const GooglePlayPurchaseRequest& request) {
    return AsPlayer<Empty>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<Empty> {
        if (!mVerifier->IsConfigured()) return Fail(ErrorCode::NotConfigured, mVerifier->KeyProblem());
        if (mSettings.PackageName.empty())
            return Fail(ErrorCode::NotConfigured, "No app package name is configured for purchase validation");
        if (request.ReceiptJson.empty()) return Fail(ErrorCode::InvalidRequest, "The purchase receipt is empty");
        if (request.Signature.empty()) return Fail(ErrorCode::InvalidRequest, "The purchase signature is empty");
        // Both sizes are limited before the verifier and the JSON parser have to work through
        // them.
        if (request.ReceiptJson.size() > static_cast<std::size_t>(BackendLimits::MaxReceiptBytes) ||
            request.Signature.size() > static_cast<std::size_t>(BackendLimits::MaxReceiptBytes))
            return Fail(ErrorCode::InvalidRequest, "The purchase receipt or signature is too large");
        if (request.CurrencyCode.size() > 16) return Fail(ErrorCode::InvalidRequest, "The currency code is too long");

        // The signature covers the receipt's exact bytes, so the text goes in as received; parsing
        // it and writing it out again could change spacing or order and break the match.
        auto verified = mVerifier->Verify(request.ReceiptJson, request.Signature);
        if (!verified) return verified.Error();

        // With the last argument false, malformed JSON gives a discarded value instead of an
        // exception. The caller then hears InvalidRequest rather than the internal error Guarded
        // would make of it.
        const auto receipt = nlohmann::json::parse(request.ReceiptJson, nullptr, false);
        if (receipt.is_discarded() || !receipt.is_object())
            return Fail(ErrorCode::InvalidRequest, "The purchase receipt is not a JSON object");
        // Only the integer 0 means purchased; anything else, or nothing, is refused.
        const auto state = receipt.find("purchaseState");
        // A missing field, the text "0" and the number 0.0 are all refused, as none of them is a
        // JSON integer.
        if (state == receipt.end() || !state->is_number_integer() || state->get<std::int64_t>() != 0)
            return Fail(ErrorCode::InvalidRequest, "The purchase is not in the purchased state");
        // A missing field and one that is not a string both read as empty, so the tests below need
        // no separate handling for them.
        auto text = [&](const char* field) {
            auto it = receipt.find(field);
            return it != receipt.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        // Ties the receipt to this app. An absent package name reads as empty and cannot match,
        // because an empty setting was refused above.
        if (text("packageName") != mSettings.PackageName)
            return Fail(ErrorCode::InvalidRequest, "The purchase is not for this app");
        const std::string product = text("productId");
        if (!mProducts.contains(product))
            return Fail(ErrorCode::InvalidRequest, "The purchased product is not in the catalogue");
        const std::string token = text("purchaseToken");
        if (token.empty()) return Fail(ErrorCode::InvalidRequest, "The purchase receipt has no purchase token");
        // The digest stands for the token in the purchase record, so the token itself is not
        // stored.
        const auto tokenHash = CryptoUtil::Sha256Hex(token);
        if (!tokenHash) return Fail(ErrorCode::Internal, "The purchase token could not be digested");

        // The token and the product come from the verified receipt; the currency and the price are
        // taken as the request states them.
        const PurchaseRecord record{*tokenHash, caller.PlayerRow, product, request.CurrencyCode,
                                    static_cast<std::int64_t>(request.PurchasePrice)};
        // Claiming is one storage call rather than a lookup followed by a write, so the same
        // receipt sent twice at once is not recorded twice.
        if (mStorage->ClaimPurchase(record) == ClaimOutcome::AlreadyClaimed)
            return Fail(ErrorCode::AlreadyRecorded, "This purchase is already recorded");
        return Empty{};
    });
}

namespace {
// Converts the storage's values to the type of the response. The two variants are different types,
// so visit unpacks each value and wraps it again. The set is taken by value so that long texts can
// be moved.
RemoteValuesResponse ToResponse(RemoteValueSet set) {
    RemoteValuesResponse response;
    response.Version = set.Version;
    for (auto& [key, value] : set.Values)
        response.Values.emplace(key, std::visit([](auto v) { return RemoteValue(std::move(v)); }, std::move(value)));
    return response;
}
}  // namespace

Outcome<RemoteValuesResponse> BackendService::GetRemoteValues(const std::string& sessionTicket) {
    // A login is required, but the owner is not used: all players get the same values.
    return AsPlayer<RemoteValuesResponse>(sessionTicket, [&](const SessionOwner&) -> Outcome<RemoteValuesResponse> {
        return ToResponse(mStorage->ActiveRemoteValues());
    });
}

Outcome<RemoteValuesResponse> BackendService::OperatorGetRemoteValues() {
    return Guarded<RemoteValuesResponse>(
        [&]() -> Outcome<RemoteValuesResponse> { return ToResponse(mStorage->ActiveRemoteValues()); });
}

// Returns the values in the storage's form, or the first problem found. It touches neither storage
// nor sessions, which is why publishing can call it outside Guarded.
Outcome<std::map<std::string, RemoteScalar>> BackendService::CheckRemoteValues(
    const PublishRemoteValuesRequest& request) {
    if (request.Values.size() > static_cast<std::size_t>(BackendLimits::MaxRemoteValues))
        return Fail(ErrorCode::InvalidRequest,
                    "At most " + std::to_string(BackendLimits::MaxRemoteValues) + " remote values can be set");
    std::map<std::string, RemoteScalar> values;
    for (const auto& [key, value] : request.Values) {
        if (!IsIdentifierText(key) || key.size() > static_cast<std::size_t>(BackendLimits::MaxRemoteKeyLength))
            return Fail(ErrorCode::InvalidRequest, "A remote value key must be 1 to " +
                                                       std::to_string(BackendLimits::MaxRemoteKeyLength) +
                                                       " letters, digits, '_', '.' or '-'");
        // JSON has no way to write infinity or NaN, so such a number could not reach the game as a
        // number.
        if (auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
            return Fail(ErrorCode::InvalidRequest, "The remote value \"" + key + "\" is not a finite number");
        if (auto* s = std::get_if<std::string>(&value);
            s && s->size() > static_cast<std::size_t>(BackendLimits::MaxRemoteTextBytes))
            return Fail(ErrorCode::InvalidRequest, "The remote value \"" + key + "\" is longer than " +
                                                       std::to_string(BackendLimits::MaxRemoteTextBytes) + " bytes");
        // Copied rather than moved, because the request is const and still belongs to the caller.
        values.emplace(key, std::visit([](auto v) { return RemoteScalar(std::move(v)); }, value));
    }
    return values;
}

Outcome<RemoteValuesResponse> BackendService::OperatorPublishRemoteValues(const PublishRemoteValuesRequest& request) {
    auto checked = CheckRemoteValues(request);
    if (!checked) return checked.Error();
    return Guarded<RemoteValuesResponse>([&]() -> Outcome<RemoteValuesResponse> {
        auto& values = checked.Value();
        // BaseVersion names the version the edit started from. If two operators both start from
        // version 7, the first publish succeeds; the second gets no version back and ends in
        // Conflict instead of silently replacing the first.
        const auto version = mStorage->PublishRemoteValues(values, request.BaseVersion);
        if (!version)
            return Fail(ErrorCode::Conflict, "A newer version of the remote values was published meanwhile");
        // The set just published, even if another process has published since.
        return ToResponse({*version, {}, std::move(values)});
    });
}

namespace {
// The events whose value is coins the game granted: the console sums them.
bool IsCoinEvent(const std::string& name) { return name == "free_refill" || name == "free_wheel_spin"; }
// The most coins one grant can give: the largest amount the remote values allow.
std::int64_t MaxCoinAward() {
    // A key without a specification is skipped. Maxima of 500 and 2000 would give 2000; with
    // neither key found the result is 0, and then only a grant of 0 coins passes.
    double most = 0;
    for (const char* key : {"no_ad_free_coins", "ad_watch_free_coins"})
        if (const auto* spec = FindRemoteValue(key)) most = std::max(most, spec->Max);
    return static_cast<std::int64_t>(most);
}
// A whole number of coins within what the game grants, so that both databases
// sum the same integers and no day's figure can be pinned at an extreme.
bool IsCoinAmount(const AnalyticsValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i >= 0 && *i <= MaxCoinAward();
    // A whole amount may arrive as a floating-point number: 250.0 passes, while 250.5 and -1.0 do
    // not. NaN fails the comparisons and is refused as well.
    if (const auto* d = std::get_if<double>(&value))
        return *d >= 0 && *d <= static_cast<double>(MaxCoinAward()) && std::floor(*d) == *d;
    // Other kinds of value, such as text, are not amounts.
    return false;
}
}  // namespace

// Checks a batch of reports and turns each one into a record with a kind, a name and a JSON
// detail. The records are appended together after the loop, so one bad report refuses the whole
// batch.
Outcome<AnalyticsResponse> BackendService::RecordAnalytics(const std::string& sessionTicket,
                                                           const AnalyticsBatch& batch) {
    return AsPlayer<AnalyticsResponse>(sessionTicket, [&](const SessionOwner& caller) -> Outcome<AnalyticsResponse> {
        if (batch.Items.size() > static_cast<std::size_t>(BackendLimits::MaxAnalyticsPerBatch))
            return Fail(ErrorCode::InvalidRequest, "At most " + std::to_string(BackendLimits::MaxAnalyticsPerBatch) +
                                                       " analytics reports can be sent at once");
        // Measures bytes, not characters.
        const auto tooLong = [](const std::string& text) {
            return text.size() > static_cast<std::size_t>(BackendLimits::MaxAnalyticsTextBytes);
        };
        std::vector<AnalyticsRecord> records;
        for (const auto& item : batch.Items) {
            AnalyticsRecord record;
            nlohmann::json detail = nlohmann::json::object();
            switch (item.What) {
                case AnalyticsItem::Kind::Event:
                case AnalyticsItem::Kind::UserProperty:
                    if (!IsIdentifierText(item.Name) ||
                        item.Name.size() > static_cast<std::size_t>(BackendLimits::MaxAnalyticsNameLength))
                        return Fail(ErrorCode::InvalidRequest,
                                    "An analytics name must be 1 to " +
                                        std::to_string(BackendLimits::MaxAnalyticsNameLength) +
                                        " letters, digits, '_', '.' or '-'");
                    break;
                case AnalyticsItem::Kind::Screen:
                    // A screen name may be ordinary text with spaces or accents, so it gets the
                    // check for names instead of the narrower one for identifiers.
                    if (auto problem = NameError(CheckName(item.Name, BackendLimits::MaxAnalyticsTextBytes),
                                                 "A screen name", BackendLimits::MaxAnalyticsTextBytes))
                        return *problem;
                    break;
                // The name is not checked because it is not kept; the record gets an empty one
                // below.
                case AnalyticsItem::Kind::UserId: break;
            }
            if (tooLong(item.Parameter) || tooLong(item.ScreenClass) || tooLong(item.ClientTime))
                return Fail(ErrorCode::InvalidRequest, "An analytics report holds a text that is too long");
            if (item.Value) {
                if (auto* s = std::get_if<std::string>(&*item.Value); s && tooLong(*s))
                    return Fail(ErrorCode::InvalidRequest, "An analytics report holds a text that is too long");
                // JSON has no form for infinity or NaN, so such a value would be lost when the
                // detail is written out.
                if (auto* d = std::get_if<double>(&*item.Value); d && !std::isfinite(*d))
                    return Fail(ErrorCode::InvalidRequest, "An analytics value is not a finite number");
                // Applies only when a value was sent: a coin event without one passes and simply
                // has no "value" in its detail. User properties that share the name of a coin
                // event are not held to this rule.
                if (item.What == AnalyticsItem::Kind::Event && IsCoinEvent(item.Name) && !IsCoinAmount(*item.Value))
                    return Fail(ErrorCode::InvalidRequest,
                                "The coins of \"" + item.Name + "\" must be a whole number from 0 to " +
                                    std::to_string(MaxCoinAward()));
                detail["value"] = std::visit([](const auto& v) { return nlohmann::json(v); }, *item.Value);
            }
            // Runs after the checks, so it only fills in the record. A parameter is kept for
            // events alone and only if it is not empty, while a screen always gets its class, even
            // an empty one.
            switch (item.What) {
                case AnalyticsItem::Kind::Event:
                    record.Kind = "event";
                    if (!item.Parameter.empty()) detail["parameter"] = item.Parameter;
                    break;
                case AnalyticsItem::Kind::UserProperty: record.Kind = "user_property"; break;
                case AnalyticsItem::Kind::UserId: record.Kind = "user_id"; break;
                case AnalyticsItem::Kind::Screen:
                    record.Kind = "screen";
                    detail["class"] = item.ScreenClass;
                    break;
            }
            record.Name = item.What == AnalyticsItem::Kind::UserId ? std::string() : item.Name;
            // Texts from the game may be any bytes: kept as they came, never read as JSON.
            record.Detail = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            // Kept as the text the game sent: its length is checked, but it is not read as a time.
            record.ClientTime = item.ClientTime;
            records.push_back(std::move(record));
        }
        mStorage->AppendAnalytics(caller.PlayerRow, records);
        // Each report gives exactly one record, so this equals the size of the batch; an empty
        // batch gives 0.
        return AnalyticsResponse{static_cast<int>(records.size())};
    });
}

// Returns how many reports were deleted. The limit keeps one call short, so a large backlog is
// cleared by calling again until fewer than the limit come back.
Outcome<std::int64_t> BackendService::PruneAnalytics(std::chrono::system_clock::time_point cutoff, int limit) {
    return Guarded<std::int64_t>(
        [&]() -> Outcome<std::int64_t> { return mStorage->DeleteAnalyticsBefore(cutoff, limit); });
}

// Puts together one player's account data for the operator. User data appears only as a number of
// keys and bytes, not with its contents.
Outcome<PlayerLookupResponse> BackendService::OperatorLookupPlayer(const std::string& playerId) {
    return Guarded<PlayerLookupResponse>([&]() -> Outcome<PlayerLookupResponse> {
        auto summary = mStorage->Summarise(playerId);
        if (!summary) return Fail(ErrorCode::NotFound, "No player has this identifier");
        PlayerLookupResponse response;
        response.PlayerId = summary->Player.PlayerId;
        response.DisplayName = summary->Player.DisplayName;
        response.CreatedAt = summary->Player.CreatedAt;
        response.LastLoginAt = summary->Player.LastLoginAt;
        response.UserDataKeys = summary->DataKeys;
        response.UserDataBytes = summary->DataBytes;
        for (auto& s : summary->Statistics) response.Statistics.push_back({std::move(s.Name), s.Value});
        response.Purchases = summary->Purchases;
        // Counted by the session store, not by the summary, so it can be a moment newer than the
        // other figures.
        response.LiveSessions = static_cast<std::int64_t>(mSessions->CountOf(summary->Player.Row));
        return response;
    });
}

// Returns how many sessions were closed, which is 0 for a player who is not logged in. The account
// is left as it is, so the player can log in again.
Outcome<std::int64_t> BackendService::OperatorRevokeSessions(const std::string& playerId) {
    return Guarded<std::int64_t>([&]() -> Outcome<std::int64_t> {
        auto player = mStorage->FindPlayer(playerId);
        if (!player) return Fail(ErrorCode::NotFound, "No player has this identifier");
        return static_cast<std::int64_t>(mSessions->CloseAllOf(player->Row));
    });
}

// Success means that the storage answered. A storage that throws becomes Unavailable or Internal
// through Guarded, so the caller needs no handling of its own.
Outcome<Empty> BackendService::Ping() {
    return Guarded<Empty>([&]() -> Outcome<Empty> {
        mStorage->Ping();
        return Empty{};
    });
}

Outcome<Empty> BackendService::Backup(const std::filesystem::path& file) {
    return Guarded<Empty>([&]() -> Outcome<Empty> {
        // False means that this kind of storage has no backup to make; a backup that fails by
        // throwing is turned into an error by Guarded.
        if (!mStorage->BackupTo(file)) return Fail(ErrorCode::NotConfigured, "This storage makes no backup file");
        return Empty{};
    });
}

}  // namespace server
