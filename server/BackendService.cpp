#include "server/BackendService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string_view>
#include <system_error>

#include "server/CryptoUtil.h"
#include "server/GooglePlayReceiptVerifier.h"
#include "server/SessionRegistry.h"
#include "server/SqliteDatabase.h"
#include "server/SqliteStatement.h"

namespace server {
namespace {

constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE players (
    id INTEGER PRIMARY KEY,
    player_id TEXT NOT NULL UNIQUE,
    custom_id_hash TEXT NOT NULL UNIQUE,
    display_name TEXT,
    created_at TEXT NOT NULL,
    last_login_at TEXT NOT NULL
);
CREATE TABLE user_data (
    player INTEGER NOT NULL REFERENCES players(id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (player, key)
) WITHOUT ROWID;
CREATE TABLE statistics (
    player INTEGER NOT NULL REFERENCES players(id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    achieved_seq INTEGER NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (player, name)
) WITHOUT ROWID;
CREATE INDEX statistics_board ON statistics (name, value DESC, achieved_seq);
CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE purchases (
    receipt_hash TEXT PRIMARY KEY,
    player INTEGER NOT NULL REFERENCES players(id),
    product_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    price INTEGER NOT NULL,
    validated_at TEXT NOT NULL
) WITHOUT ROWID;
)sql";

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// Number of characters of well-formed UTF-8 text, or -1 when the text is not
// UTF-8 or holds a control character.
int PrintableCharacterCount(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            return -1;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) return -1;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return -1;
        i += 1 + static_cast<std::size_t>(extra);
        ++count;
    }
    return count;
}

ServiceError DatabaseError(const std::exception& e) {
    return Fail(ErrorCode::Internal, std::string("Backend database error: ") + e.what());
}

}  // namespace

BackendService::BackendService(BackendSettings settings, std::unique_ptr<SqliteDatabase> db)
    : mSettings(std::move(settings)),
      mDb(std::move(db)),
      mSessions(std::make_unique<SessionRegistry>(mSettings.SessionIdleTimeout, mSettings.Now)),
      mVerifier(std::make_unique<GooglePlayReceiptVerifier>(mSettings.GooglePlayPublicKey)) {}

BackendService::~BackendService() = default;

Outcome<std::unique_ptr<BackendService>> BackendService::Open(BackendSettings settings) {
    if (settings.DatabasePath.empty()) return Fail(ErrorCode::NotConfigured, "No backend database file is set");
    if (settings.TitleId.empty()) return Fail(ErrorCode::NotConfigured, "No backend title identifier is set");
    try {
        if (settings.DatabasePath.has_parent_path()) {
            std::error_code ec;
            std::filesystem::create_directories(settings.DatabasePath.parent_path(), ec);
        }
        auto db = std::make_unique<SqliteDatabase>(settings.DatabasePath);
        std::unique_ptr<BackendService> service(new BackendService(std::move(settings), std::move(db)));
        service->CreateOrMigrateSchema();
        return service;
    } catch (const std::exception& e) {
        return DatabaseError(e);
    }
}

void BackendService::CreateOrMigrateSchema() {
    mDb->Exec("PRAGMA journal_mode=WAL");
    mDb->Exec("PRAGMA foreign_keys=ON");
    SqliteDatabase::Transaction tx(*mDb);
    auto versionQuery = mDb->Prepare("PRAGMA user_version");
    const int version = versionQuery.Step() ? static_cast<int>(versionQuery.Int(0)) : 0;
    if (version > SchemaVersion)
        throw SqliteError("the database was written by a newer version (schema " + std::to_string(version) +
                          ", this program knows up to " + std::to_string(SchemaVersion) + ")");
    if (version < 1) {
        mDb->Exec(kSchemaV1);
        mDb->Exec("PRAGMA user_version=1");
    }
    // Later versions add their steps here, each raising user_version.
    tx.Commit();
}

template <class T, class Work>
Outcome<T> BackendService::Guarded(Work&& work) {
    std::lock_guard lock(mMutex);
    try {
        return work();
    } catch (const std::exception& e) {
        return DatabaseError(e);
    }
}

Outcome<SessionOwner> BackendService::Authenticate(const std::string& sessionTicket) {
    if (sessionTicket.empty()) return Fail(ErrorCode::NotAuthenticated, "Not logged in");
    auto owner = mSessions->Find(sessionTicket);
    if (!owner) return Fail(ErrorCode::NotAuthenticated, "The session has ended or is unknown; log in again");
    return *owner;
}

void BackendService::Logout(const std::string& sessionTicket) {
    std::lock_guard lock(mMutex);
    mSessions->Close(sessionTicket);
}

Outcome<LoginResponse> BackendService::LoginWithCustomId(const LoginRequest& request) {
    return Guarded<LoginResponse>([&]() -> Outcome<LoginResponse> {
        if (request.TitleId.empty()) return Fail(ErrorCode::InvalidRequest, "A title identifier is required");
        if (request.TitleId != mSettings.TitleId)
            return Fail(ErrorCode::InvalidRequest, "The title identifier does not match this backend");
        if (request.CustomId.empty()) return Fail(ErrorCode::InvalidRequest, "A custom identifier is required");
        if (request.CustomId.size() > static_cast<std::size_t>(BackendLimits::MaxCustomIdLength))
            return Fail(ErrorCode::InvalidRequest, "The custom identifier is longer than " +
                                                       std::to_string(BackendLimits::MaxCustomIdLength) +
                                                       " characters");
        // The identifier works as the player's password, so only its digest is kept.
        const std::string idHash = CryptoUtil::Sha256Hex(request.CustomId);

        SqliteDatabase::Transaction tx(*mDb);
        SessionOwner owner;
        bool created = false;
        auto find = mDb->Prepare("SELECT id, player_id FROM players WHERE custom_id_hash = ?1");
        find.Bind(1, idHash);
        if (find.Step()) {
            owner = {find.Int(0), find.Text(1)};
            mDb->Prepare((std::string("UPDATE players SET last_login_at = ") + kNow + " WHERE id = ?1").c_str())
                .Bind(1, owner.PlayerRow)
                .Run();
        } else {
            if (!request.CreateAccount)
                return Fail(ErrorCode::NotFound, "No account has this custom identifier (create-account is off)");
            std::string playerId;
            auto taken = mDb->Prepare("SELECT 1 FROM players WHERE player_id = ?1");
            for (int attempt = 0; attempt < 8 && playerId.empty(); ++attempt) {
                std::string candidate = CryptoUtil::RandomHex(8);
                if (candidate.empty()) break;
                taken.Reset();
                taken.Bind(1, candidate);
                if (!taken.Step()) playerId = std::move(candidate);
            }
            if (playerId.empty()) return Fail(ErrorCode::Internal, "Could not make a new player identifier");
            auto insert = mDb->Prepare((std::string("INSERT INTO players (player_id, custom_id_hash, created_at, "
                                                    "last_login_at) VALUES (?1, ?2, ") +
                                        kNow + ", " + kNow + ")")
                                           .c_str());
            insert.Bind(1, playerId).Bind(2, idHash).Run();
            owner = {mDb->LastInsertRowId(), playerId};
            created = true;
        }
        tx.Commit();
        std::string ticket = mSessions->Open(owner);
        if (ticket.empty()) return Fail(ErrorCode::Internal, "Could not make a session ticket");
        return LoginResponse{owner.PlayerId, created, std::move(ticket)};
    });
}

Outcome<ProfileResponse> BackendService::GetPlayerProfile(const std::string& sessionTicket,
                                                          const ProfileRequest& request) {
    return Guarded<ProfileResponse>([&]() -> Outcome<ProfileResponse> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        const std::string& wanted = request.PlayerId.empty() ? caller.Value().PlayerId : request.PlayerId;
        auto query = mDb->Prepare("SELECT player_id, display_name FROM players WHERE player_id = ?1");
        query.Bind(1, wanted);
        if (!query.Step()) return Fail(ErrorCode::NotFound, "No player has this identifier");
        return ProfileResponse{query.Text(0), query.IsNull(1) ? std::string() : query.Text(1)};
    });
}

Outcome<DisplayNameResponse> BackendService::UpdateDisplayName(const std::string& sessionTicket,
                                                               const DisplayNameRequest& request) {
    return Guarded<DisplayNameResponse>([&]() -> Outcome<DisplayNameResponse> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        const std::string name(Trim(request.DisplayName));
        if (name.empty()) return Fail(ErrorCode::InvalidRequest, "The display name is empty");
        const int length = PrintableCharacterCount(name);
        if (length < 0)
            return Fail(ErrorCode::InvalidRequest,
                        "The display name holds control characters or is not valid UTF-8 text");
        if (length > BackendLimits::MaxDisplayNameLength)
            return Fail(ErrorCode::InvalidRequest, "The display name is longer than " +
                                                       std::to_string(BackendLimits::MaxDisplayNameLength) +
                                                       " characters");
        mDb->Prepare("UPDATE players SET display_name = ?1 WHERE id = ?2")
            .Bind(1, name)
            .Bind(2, caller.Value().PlayerRow)
            .Run();
        return DisplayNameResponse{name};
    });
}

Outcome<Empty> BackendService::UpdateUserData(const std::string& sessionTicket, const UpdateUserDataRequest& request) {
    return Guarded<Empty>([&]() -> Outcome<Empty> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        if (request.Data.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataKeysPerRequest))
            return Fail(ErrorCode::InvalidRequest, "At most " +
                                                       std::to_string(BackendLimits::MaxUserDataKeysPerRequest) +
                                                       " user data keys can be updated at once");
        for (const auto& [key, value] : request.Data) {
            if (key.empty()) return Fail(ErrorCode::InvalidRequest, "A user data key is empty");
            if (key.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataKeyLength))
                return Fail(ErrorCode::InvalidRequest, "A user data key is longer than " +
                                                           std::to_string(BackendLimits::MaxUserDataKeyLength) +
                                                           " characters");
            if (value.size() > static_cast<std::size_t>(BackendLimits::MaxUserDataValueBytes))
                return Fail(ErrorCode::InvalidRequest, "The user data value of a key is larger than " +
                                                           std::to_string(BackendLimits::MaxUserDataValueBytes) +
                                                           " bytes");
        }
        SqliteDatabase::Transaction tx(*mDb);
        auto upsert = mDb->Prepare((std::string("INSERT INTO user_data (player, key, value, updated_at) "
                                                "VALUES (?1, ?2, ?3, ") +
                                    kNow + ") ON CONFLICT (player, key) DO UPDATE SET value = excluded.value, " +
                                    "updated_at = excluded.updated_at")
                                       .c_str());
        for (const auto& [key, value] : request.Data) {
            upsert.Reset();
            upsert.Bind(1, caller.Value().PlayerRow).Bind(2, key).Bind(3, value).Run();
        }
        tx.Commit();
        return Empty{};
    });
}

Outcome<GetUserDataResponse> BackendService::GetUserData(const std::string& sessionTicket,
                                                         const GetUserDataRequest& request) {
    return Guarded<GetUserDataResponse>([&]() -> Outcome<GetUserDataResponse> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        GetUserDataResponse response;
        SqliteDatabase::Transaction tx(*mDb, SqliteDatabase::Transaction::Kind::Read);
        if (request.Keys.empty()) {
            auto all = mDb->Prepare("SELECT key, value FROM user_data WHERE player = ?1");
            all.Bind(1, caller.Value().PlayerRow);
            while (all.Step()) response.Data[all.Text(0)] = all.Text(1);
        } else {
            auto one = mDb->Prepare("SELECT value FROM user_data WHERE player = ?1 AND key = ?2");
            for (const auto& key : request.Keys) {
                one.Reset();
                one.Bind(1, caller.Value().PlayerRow).Bind(2, key);
                if (one.Step()) response.Data[key] = one.Text(0);
            }
        }
        tx.Commit();
        return response;
    });
}

Outcome<Empty> BackendService::UpdatePlayerStatistics(const std::string& sessionTicket,
                                                      const UpdateStatisticsRequest& request) {
    return Guarded<Empty>([&]() -> Outcome<Empty> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        if (request.Statistics.size() > static_cast<std::size_t>(BackendLimits::MaxStatisticsPerRequest))
            return Fail(ErrorCode::InvalidRequest, "At most " + std::to_string(BackendLimits::MaxStatisticsPerRequest) +
                                                       " statistics can be updated at once");
        for (const auto& statistic : request.Statistics) {
            if (statistic.Name.empty()) return Fail(ErrorCode::InvalidRequest, "A statistic name is empty");
            if (statistic.Name.size() > static_cast<std::size_t>(BackendLimits::MaxStatisticNameLength))
                return Fail(ErrorCode::InvalidRequest, "A statistic name is longer than " +
                                                           std::to_string(BackendLimits::MaxStatisticNameLength) +
                                                           " characters");
        }
        SqliteDatabase::Transaction tx(*mDb);
        auto current = mDb->Prepare("SELECT value FROM statistics WHERE player = ?1 AND name = ?2");
        // Each new best takes the next number, so equal values rank by who got there first.
        auto nextSeq = mDb->Prepare(
            "INSERT INTO counters (name, value) VALUES ('achievement', 1) "
            "ON CONFLICT (name) DO UPDATE SET value = value + 1 RETURNING value");
        auto upsert =
            mDb->Prepare((std::string("INSERT INTO statistics (player, name, value, achieved_seq, updated_at) "
                                      "VALUES (?1, ?2, ?3, ?4, ") +
                          kNow +
                          ") ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, "
                          "achieved_seq = excluded.achieved_seq, updated_at = excluded.updated_at")
                             .c_str());
        for (const auto& statistic : request.Statistics) {
            current.Reset();
            current.Bind(1, caller.Value().PlayerRow).Bind(2, statistic.Name);
            if (current.Step() && current.Int(0) >= statistic.Value) continue;
            nextSeq.Reset();
            if (!nextSeq.Step()) throw SqliteError("the achievement counter returned no value");
            const std::int64_t seq = nextSeq.Int(0);
            nextSeq.Run();
            upsert.Reset();
            upsert.Bind(1, caller.Value().PlayerRow)
                .Bind(2, statistic.Name)
                .Bind(3, static_cast<std::int64_t>(statistic.Value))
                .Bind(4, seq)
                .Run();
        }
        tx.Commit();
        return Empty{};
    });
}

Outcome<GetStatisticsResponse> BackendService::GetPlayerStatistics(const std::string& sessionTicket,
                                                                   const GetStatisticsRequest& request) {
    return Guarded<GetStatisticsResponse>([&]() -> Outcome<GetStatisticsResponse> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        GetStatisticsResponse response;
        SqliteDatabase::Transaction tx(*mDb, SqliteDatabase::Transaction::Kind::Read);
        if (request.Names.empty()) {
            auto all = mDb->Prepare("SELECT name, value FROM statistics WHERE player = ?1 ORDER BY name");
            all.Bind(1, caller.Value().PlayerRow);
            while (all.Step()) response.Statistics.push_back({all.Text(0), static_cast<std::int32_t>(all.Int(1))});
        } else {
            auto one = mDb->Prepare("SELECT value FROM statistics WHERE player = ?1 AND name = ?2");
            std::set<std::string> seen;
            for (const auto& name : request.Names) {
                if (!seen.insert(name).second) continue;
                one.Reset();
                one.Bind(1, caller.Value().PlayerRow).Bind(2, name);
                if (one.Step()) response.Statistics.push_back({name, static_cast<std::int32_t>(one.Int(0))});
            }
        }
        tx.Commit();
        return response;
    });
}

namespace {
std::optional<ServiceError> CheckBoardRequest(const std::string& statisticName, int maxResults) {
    if (statisticName.empty()) return Fail(ErrorCode::InvalidRequest, "A statistic name is required");
    if (maxResults < 1 || maxResults > BackendLimits::MaxLeaderboardResults)
        return Fail(ErrorCode::InvalidRequest, "The maximum number of results must be between 1 and " +
                                                   std::to_string(BackendLimits::MaxLeaderboardResults));
    return std::nullopt;
}

std::vector<LeaderboardRow> ReadBoard(SqliteDatabase& db, const std::string& statisticName, std::int64_t start,
                                      std::int64_t count) {
    auto query = db.Prepare(
        // The window is cut from the index first, so skipped rows cost no join.
        "SELECT p.player_id, COALESCE(p.display_name, ''), w.value FROM "
        "(SELECT player, value, achieved_seq FROM statistics WHERE name = ?1 "
        " ORDER BY value DESC, achieved_seq ASC LIMIT ?2 OFFSET ?3) w "
        "JOIN players p ON p.id = w.player ORDER BY w.value DESC, w.achieved_seq ASC");
    query.Bind(1, statisticName).Bind(2, count).Bind(3, start);
    std::vector<LeaderboardRow> rows;
    while (query.Step()) {
        LeaderboardRow row;
        row.Position = static_cast<int>(start + static_cast<std::int64_t>(rows.size()));
        row.PlayerId = query.Text(0);
        row.DisplayName = query.Text(1);
        row.Value = static_cast<std::int32_t>(query.Int(2));
        rows.push_back(std::move(row));
    }
    return rows;
}
}  // namespace

Outcome<LeaderboardResponse> BackendService::GetLeaderboard(const std::string& sessionTicket,
                                                            const LeaderboardRequest& request) {
    return Guarded<LeaderboardResponse>([&]() -> Outcome<LeaderboardResponse> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        if (auto problem = CheckBoardRequest(request.StatisticName, request.MaxResultsCount)) return *problem;
        if (request.StartPosition < 0)
            return Fail(ErrorCode::InvalidRequest, "The start position must not be negative");
        SqliteDatabase::Transaction tx(*mDb, SqliteDatabase::Transaction::Kind::Read);
        LeaderboardResponse response{
            ReadBoard(*mDb, request.StatisticName, request.StartPosition, request.MaxResultsCount)};
        tx.Commit();
        return response;
    });
}

Outcome<LeaderboardResponse> BackendService::GetLeaderboardAroundPlayer(const std::string& sessionTicket,
                                                                        const LeaderboardAroundPlayerRequest& request) {
    return Guarded<LeaderboardResponse>([&]() -> Outcome<LeaderboardResponse> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        if (auto problem = CheckBoardRequest(request.StatisticName, request.MaxResultsCount)) return *problem;
        SqliteDatabase::Transaction tx(*mDb, SqliteDatabase::Transaction::Kind::Read);
        auto own = mDb->Prepare("SELECT value, achieved_seq FROM statistics WHERE player = ?1 AND name = ?2");
        own.Bind(1, caller.Value().PlayerRow).Bind(2, request.StatisticName);
        if (!own.Step()) return LeaderboardResponse{};
        const std::int64_t value = own.Int(0);
        const std::int64_t seq = own.Int(1);

        auto ahead = mDb->Prepare(
            "SELECT COUNT(*) FROM statistics WHERE name = ?1 AND "
            "(value > ?2 OR (value = ?2 AND achieved_seq < ?3))");
        ahead.Bind(1, request.StatisticName).Bind(2, value).Bind(3, seq);
        const std::int64_t rank = ahead.Step() ? ahead.Int(0) : 0;
        auto total = mDb->Prepare("SELECT COUNT(*) FROM statistics WHERE name = ?1");
        total.Bind(1, request.StatisticName);
        const std::int64_t size = total.Step() ? total.Int(0) : 0;

        // The caller sits in the middle (one more row below than above for an even
        // count); the window slides to stay on the board.
        const std::int64_t count = std::min<std::int64_t>(request.MaxResultsCount, size);
        const std::int64_t start = std::clamp<std::int64_t>(rank - (count - 1) / 2, 0, size - count);
        LeaderboardResponse response{ReadBoard(*mDb, request.StatisticName, start, count)};
        tx.Commit();
        return response;
    });
}

Outcome<Empty> BackendService::ValidateGooglePlayPurchase(const std::string& sessionTicket,
                                                          const GooglePlayPurchaseRequest& request) {
    return Guarded<Empty>([&]() -> Outcome<Empty> {
        auto caller = Authenticate(sessionTicket);
        if (!caller) return caller.Error();
        if (!mVerifier->IsConfigured()) return Fail(ErrorCode::NotConfigured, mVerifier->KeyProblem());
        if (request.ReceiptJson.empty()) return Fail(ErrorCode::InvalidRequest, "The purchase receipt is empty");
        if (request.Signature.empty()) return Fail(ErrorCode::InvalidRequest, "The purchase signature is empty");
        if (request.ReceiptJson.size() > static_cast<std::size_t>(BackendLimits::MaxReceiptBytes) ||
            request.Signature.size() > static_cast<std::size_t>(BackendLimits::MaxReceiptBytes))
            return Fail(ErrorCode::InvalidRequest, "The purchase receipt or signature is too large");
        if (request.CurrencyCode.size() > 16) return Fail(ErrorCode::InvalidRequest, "The currency code is too long");

        auto verified = mVerifier->Verify(request.ReceiptJson, request.Signature);
        if (!verified) return verified.Error();

        const auto receipt = nlohmann::json::parse(request.ReceiptJson, nullptr, false);
        if (receipt.is_discarded() || !receipt.is_object())
            return Fail(ErrorCode::InvalidRequest, "The purchase receipt is not a JSON object");
        if (auto state = receipt.find("purchaseState");
            state != receipt.end() && state->is_number_integer() && state->get<std::int64_t>() != 0)
            return Fail(ErrorCode::InvalidRequest, "The purchase is not in the purchased state");
        auto text = [&](const char* field) {
            auto it = receipt.find(field);
            return it != receipt.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        // One store purchase is one record, whoever sends it.
        std::string identity = text("purchaseToken");
        if (identity.empty()) identity = text("orderId");
        if (identity.empty()) identity = request.ReceiptJson;
        const std::string receiptHash = CryptoUtil::Sha256Hex(identity);

        SqliteDatabase::Transaction tx(*mDb);
        auto known = mDb->Prepare("SELECT player FROM purchases WHERE receipt_hash = ?1");
        known.Bind(1, receiptHash);
        if (known.Step()) {
            if (known.Int(0) != caller.Value().PlayerRow)
                return Fail(ErrorCode::Conflict, "This purchase was already validated for another player");
            return Empty{};
        }
        mDb->Prepare((std::string("INSERT INTO purchases (receipt_hash, player, product_id, currency, price, "
                                  "validated_at) VALUES (?1, ?2, ?3, ?4, ?5, ") +
                      kNow + ")")
                         .c_str())
            .Bind(1, receiptHash)
            .Bind(2, caller.Value().PlayerRow)
            .Bind(3, text("productId"))
            .Bind(4, request.CurrencyCode)
            .Bind(5, static_cast<std::int64_t>(request.PurchasePrice))
            .Run();
        tx.Commit();
        return Empty{};
    });
}

}  // namespace server
