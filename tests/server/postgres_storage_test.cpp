// What only the PostgreSQL storage shows: its migrations, several processes'
// storages on one database acting as one backend, and recovery from lost
// connections. Skipped without a test server (VANTOREL_TEST_PG).

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "BackendFixture.h"
#include "MigratedV1.h"
#include "PlainBoard.h"
#include "server/PgConnection.h"
#include "server/PostgresStorage.h"

using namespace server;

namespace {

constexpr const char* kBoard = kPlainBoard;

class PostgresStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE("postgresql");
        mFirst = Open();
    }
    // Another process's backend on the same database.
    std::unique_ptr<BackendService> Open(std::chrono::seconds idle = std::chrono::seconds(0)) {
        BackendSettings settings = WithPlainBoard();
        settings.SessionIdleTimeout = idle;
        settings.ReportInternalError = [this](const std::string& detail) { mReported.push_back(detail); };
        return OpenBackend(settings, "postgresql", mTemp);
    }
    static LoginResponse Login(BackendService& service, const std::string& customId) {
        return LoginAs(service, customId);
    }
    PgConnection Direct() { return PgConnection(*TestPostgres(), mTemp.Schema()); }

    TempDatabase mTemp;
    std::vector<std::string> mReported;
    std::unique_ptr<BackendService> mFirst;
};

TEST_F(PostgresStorageTest, TwoProcessesOnOneDatabaseAreOneBackend) {
    auto second = Open();
    ASSERT_TRUE(second);
    const auto a = Login(*mFirst, "a");
    // A ticket from one is honoured by the other; a logout there ends it here.
    ASSERT_TRUE(second->UpdateDisplayName(a.SessionTicket, {"Ann"}).Ok());
    ASSERT_TRUE(second->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 70}}}).Ok());
    const auto b = Login(*second, "b");
    EXPECT_EQ(b.PlayerId, Login(*mFirst, "b").PlayerId);
    ASSERT_TRUE(mFirst->UpdatePlayerStatistics(b.SessionTicket, {{{kBoard, 70}}}).Ok());
    // The other process's post and rename reach this one's boards with their notice.
    std::vector<LeaderboardRow> rows;
    for (int wait = 0; wait < 200; ++wait) {
        rows = mFirst->GetLeaderboard(b.SessionTicket, {kBoard, 0, 10}).Value().Rows;
        if (rows.size() == 2 && rows[0].DisplayName == "Ann") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].DisplayName, "Ann");  // reached 70 first
    EXPECT_EQ(rows[1].PlayerId, b.PlayerId);

    // Remote values published through one are served by the other at its next fetch.
    ASSERT_TRUE(mFirst->OperatorPublishRemoteValues({{{"bonus", RemoteValue(std::int64_t{5})}}}).Ok());
    auto fetched = second->GetRemoteValues(b.SessionTicket);
    ASSERT_TRUE(fetched.Ok());
    EXPECT_EQ(fetched.Value().Values.at("bonus"), RemoteValue(std::int64_t{5}));
    const auto version = fetched.Value().Version;
    ASSERT_TRUE(second->OperatorPublishRemoteValues({{{"bonus", RemoteValue(std::int64_t{6})}}}).Ok());
    EXPECT_EQ(mFirst->GetRemoteValues(a.SessionTicket).Value().Version, version + 1);

    EXPECT_EQ(mFirst->OperatorLookupPlayer(a.PlayerId).Value().LiveSessions, 1);
    second->Logout(a.SessionTicket);
    EXPECT_EQ(mFirst->GetUserData(a.SessionTicket, {}).Error().Code, ErrorCode::NotAuthenticated);
    EXPECT_EQ(second->OperatorRevokeSessions(b.PlayerId).Value(), 2);
    EXPECT_EQ(mFirst->GetUserData(b.SessionTicket, {}).Error().Code, ErrorCode::NotAuthenticated);
}

TEST_F(PostgresStorageTest, APurchaseTokenIsClaimedOnceWhoeverRacesForIt) {
    auto other = MakeStorage("postgresql", mTemp);
    auto mine = MakeStorage("postgresql", mTemp);
    const auto a = Login(*mFirst, "a");
    const auto row = mine->FindPlayer(a.PlayerId)->Row;
    constexpr int kTokens = 20;
    std::atomic<int> claimed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            Storage& storage = t % 2 ? *other : *mine;
            for (int token = 0; token < kTokens; ++token)
                if (storage.ClaimPurchase({"token-" + std::to_string(token), row, "mini_2.99", "EUR", 299}) ==
                    ClaimOutcome::Claimed)
                    ++claimed;
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(claimed, kTokens);
    EXPECT_EQ(mine->Summarise(a.PlayerId)->Purchases, kTokens);
}

// Posts through two storages move players up past each other; the counts that
// give ranks stay exact, and no two posts wait on each other for ever.
TEST_F(PostgresStorageTest, ConcurrentPostsFromTwoProcessesKeepTheCountsExact) {
    auto second = Open();
    constexpr int kPlayers = 30;
    std::vector<LoginResponse> logins;
    for (int i = 0; i < kPlayers; ++i) logins.push_back(Login(*mFirst, "p" + std::to_string(i)));
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            BackendService& service = t % 2 ? *second : *mFirst;
            std::mt19937 rng(static_cast<unsigned>(t));
            for (int i = 0; i < 60; ++i) {
                const auto& who = logins[rng() % kPlayers];
                // Values on both sides of a count boundary, so the same counts are
                // raised by some posts and lowered by others.
                const std::int32_t value = static_cast<std::int32_t>(i * 16 + static_cast<int>(rng() % 40));
                if (!service.UpdatePlayerStatistics(who.SessionTicket, {{{kBoard, value}, {kSecondPlainBoard, value}}})
                         .Ok())
                    failed = true;
            }
        });
    for (auto& thread : threads) thread.join();
    ASSERT_FALSE(failed) << (mReported.empty() ? "" : mReported.back());
    for (const char* board : {kBoard, kSecondPlainBoard}) {
        // Each process's boards hear of the other's posts by a notice: read
        // until both hold the same rows.
        const auto ids = [&](BackendService& service) {
            const auto read = service.GetLeaderboard(logins[0].SessionTicket, {board, 0, 100});
            std::vector<std::string> out;
            if (read.Ok())
                for (const auto& row : read.Value().Rows) out.push_back(row.PlayerId + ":" + std::to_string(row.Value));
            return out;
        };
        for (int tries = 0; tries < 500 && ids(*mFirst) != ids(*second); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto rows = mFirst->GetLeaderboard(logins[0].SessionTicket, {board, 0, 100}).Value().Rows;
        for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_GE(rows[k - 1].Value, rows[k].Value);
        for (const auto& login : logins) {
            auto around = second->GetLeaderboardAroundPlayer(login.SessionTicket, {board, 1}).Value().Rows;
            if (around.empty()) continue;
            ASSERT_LT(static_cast<std::size_t>(around[0].Position), rows.size());
            EXPECT_EQ(rows[static_cast<std::size_t>(around[0].Position)].PlayerId, login.PlayerId) << board;
        }
        // Paging walks the counts: every page starts where the full list says.
        for (int start : {1, 5, 17}) {
            auto page = second->GetLeaderboard(logins[0].SessionTicket, {board, start, 3}).Value().Rows;
            for (std::size_t k = 0; k < page.size(); ++k)
                EXPECT_EQ(page[k].PlayerId, rows[static_cast<std::size_t>(start) + k].PlayerId);
        }
    }
}

TEST_F(PostgresStorageTest, LostConnectionsAreOpenedAgainOnTheirNextUse) {
    const auto a = Login(*mFirst, "a");
    ASSERT_TRUE(mFirst->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 5}}}).Ok());
    // What a database restart does to every open connection of this backend.
    auto admin = Direct();
    admin.Run(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
        "AND application_name = $1",
        PgParams().Text(mTemp.Schema()));
    bool recovered = false;
    for (int attempt = 0; attempt < 10 && !recovered; ++attempt)
        recovered = mFirst->UpdatePlayerStatistics(a.SessionTicket, {{{kBoard, 9}}}).Ok();
    EXPECT_TRUE(recovered);
    EXPECT_EQ(mFirst->GetLeaderboard(a.SessionTicket, {kBoard, 0, 1}).Value().Rows.at(0).Value, 9);
    for (const auto& detail : mReported) EXPECT_EQ(detail.find("password"), std::string::npos) << detail;
}

TEST_F(PostgresStorageTest, ANewerSchemaIsRefused) {
    mFirst.reset();
    Direct().Exec("UPDATE schema_version SET version = 99");
    try {
        PostgresStorage storage(TestPostgresOptions(mTemp));
        FAIL() << "a newer schema was opened";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("newer version"), std::string::npos) << e.what();
    }
}

// A database of the first schema version, as the SQLite form's first version.
TEST(PostgresMigrationTest, AFirstVersionDatabaseKeepsItsPlayersOrderAndData) {
    VANTOREL_SKIP_UNAVAILABLE("postgresql");
    TempDatabase temp;
    temp.OnCleanup([&] { PostgresStorage::DropSchema(*TestPostgres(), temp.Schema()); });
    {
        PgConnection db(*TestPostgres(), temp.Schema());
        db.Exec(R"sql(
            CREATE TABLE players (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, player_id TEXT NOT NULL UNIQUE,
                custom_id_hash TEXT NOT NULL UNIQUE, display_name TEXT, created_at TIMESTAMPTZ NOT NULL,
                last_login_at TIMESTAMPTZ NOT NULL);
            CREATE TABLE user_data (player BIGINT NOT NULL REFERENCES players(id), key BYTEA NOT NULL,
                value BYTEA NOT NULL, updated_at TIMESTAMPTZ NOT NULL, PRIMARY KEY (player, key));
            CREATE TABLE statistics (player BIGINT NOT NULL REFERENCES players(id), name TEXT NOT NULL,
                value INTEGER NOT NULL, achieved_seq BIGINT NOT NULL, updated_at TIMESTAMPTZ NOT NULL,
                PRIMARY KEY (player, name));
            CREATE INDEX statistics_board ON statistics (name, value DESC, achieved_seq);
            CREATE TABLE counters (name TEXT PRIMARY KEY, value BIGINT NOT NULL);
            CREATE TABLE purchases (receipt_hash TEXT PRIMARY KEY, player BIGINT NOT NULL REFERENCES players(id),
                product_id TEXT NOT NULL, currency TEXT NOT NULL, price BIGINT NOT NULL,
                validated_at TIMESTAMPTZ NOT NULL);
            INSERT INTO players VALUES (1, 'AAAA', 'AD266F7A1C872F83DE658FEAB0791E3562846E5D5B7E9B34388BFF50D7CFF360', 'Ann', now(), now()), (2, 'BBBB', 'h2', 'Bea', now(), now()),
                                       (3, 'CCCC', 'h3', NULL, now(), now());
            SELECT setval(pg_get_serial_sequence('players', 'id'), 3);
            INSERT INTO user_data VALUES (1, 'Credit', '100', now()), (1, 'HandPlayed', '5', now());
            INSERT INTO statistics VALUES (1, 'Top scores', 50, 3, now()), (2, 'Top scores', 50, 2, now()),
                                          (3, 'Top scores', -7, 1, now());
            INSERT INTO counters VALUES ('achievement', 3);
            CREATE TABLE schema_version (version INTEGER NOT NULL);
            INSERT INTO schema_version VALUES (1);
        )sql");
    }
    BackendSettings settings = WithPlainBoard();
    auto opened = BackendService::Open(settings, std::make_unique<PostgresStorage>(TestPostgresOptions(temp)));
    ASSERT_TRUE(opened.Ok()) << opened.Error().Message;
    ExpectTheFirstVersionsDataMigrated(*opened.Value());
}

TEST(PostgresConninfoTest, PasswordsAreFoundAndHiddenForLogs) {
    const std::pair<std::string, std::string> cases[] = {
        {"postgresql://app:s3cret@db.example:5432/game", "postgresql://app:***@db.example:5432/game"},
        {"postgresql://app@db.example/game?password=s3cret&sslmode=require",
         "postgresql://app@db.example/game?password=***&sslmode=require"},
        {"host=db user=app password='s3 cret' dbname=game", "host=db user=app password=*** dbname=game"},
        {"host=db password = s3cret", "host=db password = ***"},
    };
    for (const auto& [conninfo, redacted] : cases) {
        EXPECT_TRUE(ConninfoHasPassword(conninfo)) << conninfo;
        EXPECT_EQ(RedactConninfo(conninfo), redacted);
    }
    // Spellings only libpq's own reading finds, and a text it cannot read.
    for (const std::string hidden : {"postgresql://app@db.example/game?pass%77ord=s3cret",
                                     "postgresql://app@db.example/game?%70assword=s3cret", "host=db pass word='x"})
        EXPECT_TRUE(ConninfoHasPassword(hidden)) << hidden;
    for (const std::string plain : {"postgresql://app@db.example/game", "postgresql:///game?host=/run/pg",
                                    "host=db user=app dbname=password_store", "postgresql://db/passwords"}) {
        EXPECT_FALSE(ConninfoHasPassword(plain)) << plain;
        EXPECT_EQ(RedactConninfo(plain), plain);
    }
}

}  // namespace
