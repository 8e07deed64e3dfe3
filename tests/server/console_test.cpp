/*
 * Drives the operator console in process, on SQLite and on PostgreSQL: requests go as plain
 * structs into ConsoleService::Handle, with no socket, while the game's side calls BackendService
 * on the same database. The main fixture opens a storage, hands it to the backend, then opens the
 * console's store on it, and closes in the opposite order. SignIn leaves a cookie and a CSRF token
 * in the fixture and Send puts them on later requests, so a test depends on who signed in last.
 * The console's clock is a fixture field that the tests move by hand. A second fixture runs two
 * backends with their stores on one PostgreSQL schema and compares what both see. Free helpers
 * reach the tables directly, past both services, to plant older data or read the log.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <thread>
#include <tuple>

#include "StorageKinds.h"
#include "TempDatabase.h"
#include "server/BackendService.h"
#include "server/ConsoleRemoteValues.h"
#include "server/ConsoleService.h"
#include "LoginId.h"
#include "server/ConsoleStore.h"
#include "server/NameLikeness.h"
#include "server/PgConnection.h"
#include "server/PostgresStorage.h"

using namespace server;
using nlohmann::json;

namespace {

// Open gives this to the console as the accepted token and the sign-in requests send the same
// constant, so a refusal elsewhere in a test has another cause than a mismatched token.
constexpr const char* kToken = "operator-secret-for-tests";

// What a database held before the console first opened it: for SQLite no
// console tables or trigger yet, for PostgreSQL the schema version before the
// console's. The storage and the console must be closed.
void ForgetTheConsole(const std::string& kind, TempDatabase& temp) {
    // The statements have no IF EXISTS, and sqlite3_exec stops at the first one that fails. A
    // console table missing under its expected name therefore shows as a failed expectation, not
    // as a silently smaller cleanup.
    if (kind == "sqlite") {
        sqlite3* db = nullptr;
        // A failed ASSERT returns from this helper alone; the calling test goes on with the
        // failure recorded.
        ASSERT_EQ(sqlite3_open(temp.File().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "DROP TRIGGER console_daily_add; DROP TABLE console_daily; DROP TABLE console_rollup; "
                               "DROP TABLE console_log; DROP TABLE console_value_versions",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        return;
    }
    PgConnection db(*TestPostgres(), temp.Schema());
    // The objects and the version number have to go back together: what the schema gained after
    // version 3 is dropped, the timed-game tables and two player columns included, so that the
    // next start can create it again. The trigger goes before its function because PostgreSQL
    // refuses to drop a function that a trigger still depends on.
    db.Exec(R"sql(
        DROP TRIGGER console_daily_add ON analytics;
        DROP FUNCTION console_daily_add(), console_daily_fold(BIGINT, BIGINT);
        DROP TABLE console_value_versions, console_log, console_daily, console_rollup;
        DROP INDEX purchases_player, purchases_validated, players_name_prefix;
        DROP TABLE timed_games, timed_refusals;
        ALTER TABLE players DROP COLUMN name_skeleton, DROP COLUMN next_custom_id_hash;
        UPDATE schema_version SET version = 3;
    )sql");
}

// The operator log's entries of one action: operator and detail, oldest first.
std::vector<std::pair<std::string, json>> Logged(const std::string& kind, TempDatabase& temp, const std::string& action) {
    std::vector<std::pair<std::string, json>> out;
    if (kind == "postgresql") {
        PgConnection db(*TestPostgres(), temp.Schema());
        // Sorting by id gives the entries in the order of their insertion, which lets a test index
        // them from the oldest.
        auto r = db.Run("SELECT operator, detail FROM console_log WHERE action = $1 ORDER BY id", PgParams().Text(action));
        for (int i = 0; i < r.Rows(); ++i) out.emplace_back(r.Text(i, 0), json::parse(r.Text(i, 1)));
        return out;
    }
    sqlite3* db = nullptr;
    // A file that does not open gives an empty list, so the caller's check of the number of
    // entries fails instead of this helper crashing.
    if (sqlite3_open(temp.File().c_str(), &db) != SQLITE_OK) return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT operator, detail FROM console_log WHERE action = ? ORDER BY id", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, action.c_str(), -1, SQLITE_TRANSIENT);
    // SQLite's column text is valid only until the next step or finalize. Both columns are turned
    // into a string and a parsed JSON value at once, so the results outlive the statement.
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                         json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// An event in the server's event table as the game's reports fill it, on `day` at noon UTC.
void StoreEvent(const std::string& kind, TempDatabase& temp, const std::string& day, const std::string& what,
                const std::string& name, const json& detail) {
    // Serialised once for both databases, so they store the same text for the same event.
    const std::string text = detail.dump();
    if (kind == "postgresql") {
        PgConnection db(*TestPostgres(), temp.Schema());
        // The time is built as a UTC moment, whatever time zone the database session has. Noon
        // read in a session 13 hours ahead of UTC would be 23:00 of the day before, and the event
        // would count on the wrong day. The player is the lowest id there is, so one must have
        // logged in first.
        db.Run(
            "INSERT INTO analytics (player, received_at, client_time, kind, name, detail) "
            "VALUES ((SELECT MIN(id) FROM players), ($1::DATE + TIME '12:00') AT TIME ZONE 'UTC', '', $2, $3, $4)",
            PgParams().Text(day).Text(what).Text(name).Text(text));
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(temp.File().c_str(), &db), SQLITE_OK);
    // Events are also stored while the backend and console have the file open, so the insert waits
    // up to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    // The row belongs to player 1, so the caller has to create its player before storing events.
    sqlite3_prepare_v2(db,
                       "INSERT INTO analytics (player, received_at, client_time, kind, name, detail) "
                       "VALUES (1, ?, '', ?, ?, ?)",
                       -1, &st, nullptr);
    // The same moment as on PostgreSQL, but as text: "2026-12-24" becomes
    // "2026-12-24T12:00:00.000Z".
    const std::string at = day + "T12:00:00.000Z";
    sqlite3_bind_text(st, 1, at.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, what.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, text.c_str(), -1, SQLITE_TRANSIENT);
    // A trigger on the table runs inside this same step, so SQLITE_DONE also says that the
    // trigger's own statements went through.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The console's store of the kind on the backend's database.
std::unique_ptr<ConsoleStore> OpenStore(const std::string& kind, TempDatabase& temp, Storage& backend) {
    // The cast is to a reference, so a storage that is not a PostgresStorage throws std::bad_cast
    // here. The store works on the backend's storage, so the backend has to outlive it; the SQLite
    // store is given the file's path as well.
    if (kind == "postgresql") return OpenConsolePostgresStore(dynamic_cast<PostgresStorage&>(backend));
    return OpenConsoleSqliteStore(temp.File(), &backend);
}

// The parameter is the storage kind, "sqlite" or "postgresql". GoogleTest builds a new fixture for
// each test and kind, so the database, the clock, the cookie and the CSRF token start afresh and
// no test sees another's versions or failed sign-ins.
class ConsoleTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE(GetParam());
        Open();
    }

    // The backend and the console on the test's database, as a server start opens them.
    void Open() {
        // The assertions here return from Open alone. A failure leaves mBackend or mConsole null,
        // though SetUp itself has nothing more to do after the call.
        auto storage = MakeStorage(GetParam(), mTemp);
        ASSERT_TRUE(storage);
        // Taken before the storage is moved away, since the local pointer is empty afterwards. On
        // SQLite the cast gives null. The pointer owns nothing and is good only while mBackend
        // lives.
        mPostgres = dynamic_cast<PostgresStorage*>(storage.get());
        // As the server program sets it up: look-alike names compared. The boards
        // are fed by plain posts (timed_boards off), so that the console shows
        // values and crowds no played game reaches in a test's time.
        BackendSettings backend;
        backend.NameSkeleton = NameSkeleton;
        // Read at each Open, so a test that wants the default boards closes, clears mPlainBoards
        // and opens again; changing the flag on an open backend does nothing.
        if (mPlainBoards) backend.TimedBoards.clear();
        auto opened = BackendService::Open(backend, std::move(storage));
        ASSERT_TRUE(opened.Ok()) << opened.Error().Message;
        mBackend = std::move(opened.Value());
        ConsoleSettings settings;
        settings.OperatorToken = kToken;
        settings.NameSkeleton = NameSkeleton;
        // The lambda reads mNow at the time of the call, so a test that moves mNow changes the
        // running console's time without opening it again.
        settings.Now = [this] { return mNow; };
        // Comes last because the store is built on the storage that mBackend now holds.
        mConsole = std::make_unique<ConsoleService>(settings, OpenStore(GetParam(), mTemp, mBackend->Store()));
    }

    // The console goes first, as its store uses the backend's storage, and the borrowed pointer is
    // cleared so that it cannot dangle. The cookie and the CSRF token stay in the fixture; the
    // tests that reopen sign in after Open.
    void Close() {
        mConsole.reset();
        mBackend.reset();
        mPostgres = nullptr;
    }

    // Calls the console directly with a request built from the fixture's state. A null body means
    // no body and no content type, while an empty object is sent as "{}" with the JSON type.
    // Passing false for withCsrf leaves the CSRF header out for one request and keeps mCsrf for
    // the next.
    ConsoleResponse Send(const std::string& method, const std::string& path, const json& body = json(),
                         bool withCsrf = true, std::map<std::string, std::string> query = {}) {
        ConsoleRequest r;
        r.Method = method;
        r.Path = path;
        r.Query = std::move(query);
        r.RemoteAddress = "127.0.0.1";
        r.Headers["host"] = "127.0.0.1:8080";
        // A foreign cookie stands in front, so the console has to pick its own out of a list and
        // cannot take the header as a single pair.
        if (!mCookie.empty()) r.Headers["cookie"] = "other=1; " + mCookie;
        if (!body.is_null()) {
            r.Body = body.dump();
            r.Headers["content-type"] = "application/json";
        }
        // An empty mCsrf leaves the header out too, so a test can clear the field to send a
        // request without it.
        if (withCsrf && !mCsrf.empty()) r.Headers["x-csrf-token"] = mCsrf;
        return mConsole->Handle(r);
    }

    // Gives the first such header's whole value with its attributes, or an empty string when the
    // response sets no cookie. The match is case-sensitive.
    static std::string SetCookie(const ConsoleResponse& r) {
        for (const auto& [k, v] : r.Headers)
            if (k == "Set-Cookie") return v;
        return {};
    }

    // Replaces the fixture's cookie and token but does not end the session they belonged to. A
    // test can therefore save the old pair, sign in as someone else and go back to the first
    // session, as the CSRF test does.
    void SignIn(const std::string& who = "alice") {
        const auto r = Send("POST", "/v1/console/session", {{"operator", who}, {"token", kToken}});
        ASSERT_EQ(r.Status, 200) << r.Body;
        const std::string cookie = SetCookie(r);
        // Keeps the name and value and drops the attributes: "n=v; HttpOnly" becomes "n=v", the
        // form in which a Cookie header carries it. Without a semicolon, find gives npos and the
        // whole text stays.
        mCookie = cookie.substr(0, cookie.find(';'));
        mCsrf = json::parse(r.Body)["csrf"];
    }

    // A body that is not JSON, an empty one included, makes the parser throw, which fails the test
    // at that call.
    json Body(const ConsoleResponse& r) { return json::parse(r.Body); }

    // Returned by value, so a test can change or erase keys without touching the set another case
    // starts from.
    json InitialValues() { return ConsoleRemoteValues::InitialSet(); }

    // Goes through the game's own calls, so the player and its name are stored as a real client's
    // would be. The session ticket in the result is what later backend calls take to act as this
    // player.
    LoginResponse Player(const std::string& customId, const std::string& name) {
        auto login = mBackend->LoginWithCustomId({BackendSettings::DefaultTitleId, true, LoginId(customId)});
        EXPECT_TRUE(login.Ok());
        EXPECT_TRUE(mBackend->UpdateDisplayName(login.Value().SessionTicket, {name}).Ok());
        return login.Value();
    }

    // Declared first so that it is destroyed last. Members go in reverse order, so the console
    // closes before the backend and both before the database is removed.
    TempDatabase mTemp;
    bool mPlainBoards = true;              // false: the default, checked timed boards (then Close() and Open())
    PostgresStorage* mPostgres = nullptr;  // the backend's, on PostgreSQL
    // 24 December 2026, 09:00 UTC. The analytics test relies on the date: 30 days that end here
    // begin on 25 November. Tests move the clock forward from it.
    std::chrono::system_clock::time_point mNow =
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + std::chrono::hours(9);
    std::unique_ptr<BackendService> mBackend;
    std::unique_ptr<ConsoleService> mConsole;
    std::string mCookie;
    std::string mCsrf;
};

TEST_P(ConsoleTest, NothingButTheSignInPageAnswersWithoutASession) {
    struct Case {
        const char* method;
        const char* path;
        int status;
    } cases[] = {
        {"GET", "/console/", 200},
        {"GET", "/console/console.css", 200},
        {"GET", "/console/signin.js", 200},
        {"GET", "/console/values.html", 303},
        {"GET", "/console/analytics.html", 303},
        {"GET", "/console/values.js", 401},
        {"GET", "/console/vendor/chart.umd.js", 401},
        {"GET", "/v1/console/session", 401},
        {"GET", "/v1/console/remote-values", 401},
        {"POST", "/v1/console/remote-values/versions", 401},
        {"POST", "/v1/console/remote-values/versions/1/restore", 401},
        {"GET", "/v1/console/analytics", 401},
        {"GET", "/v1/console/analytics.csv", 401},
        {"GET", "/v1/console/leaderboards", 401},
        {"GET", "/v1/console/players", 401},
        {"GET", "/v1/console/players/00AA", 401},
        {"POST", "/v1/console/players/00AA/display-name", 401},
        {"DELETE", "/v1/console/session", 401},
    };
    // Three kinds of answer are told apart: the sign-in page and its assets are served, other
    // pages redirect with 303, and scripts and API calls get 401. Requests other than GET carry an
    // empty JSON object, so that the missing session is what they are refused for and not a
    // missing content type.
    for (const auto& c : cases) {
        const auto r = Send(c.method, c.path, std::string(c.method) == "GET" ? json() : json::object());
        EXPECT_EQ(r.Status, c.status) << c.method << " " << c.path;
    }
    // A made-up cookie is no session either.
    mCookie = "vantorel_console=00112233";
    // The cookie has the right name but a value no sign-in gave out. It has to count for as little
    // as no cookie, with 401 on the API and 303 on a page.
    EXPECT_EQ(Send("GET", "/v1/console/remote-values").Status, 401);
    EXPECT_EQ(Send("GET", "/console/players.html").Status, 303);
}

TEST_P(ConsoleTest, SignInSetsAStrictHttpOnlyCookieAndRefusesWrongTokens) {
    auto bad = Send("POST", "/v1/console/session", {{"operator", "alice"}, {"token", "guess"}});
    EXPECT_EQ(bad.Status, 401);
    EXPECT_EQ(Body(bad)["error"]["code"], "bad_token");
    EXPECT_TRUE(SetCookie(bad).empty());

    // The spaces around the name are cut off, as the name in the answer shows; otherwise " alice "
    // and "alice" would stand as two operators in the log.
    auto good = Send("POST", "/v1/console/session", {{"operator", " alice "}, {"token", kToken}});
    ASSERT_EQ(good.Status, 200);
    const std::string cookie = SetCookie(good);
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // plain HTTP
    EXPECT_EQ(Body(good)["operator"], "alice");
    // The CSRF test below makes up a token of this same length, so that it is refused for its
    // value and not for its size.
    EXPECT_EQ(Body(good)["csrf"].get<std::string>().size(), 64u);
    // The operator token must not come back in the answer to the page.
    EXPECT_EQ(good.Body.find(kToken), std::string::npos);

    // Built by hand because Send has no parameter for TLS. The same sign-in over TLS has to add
    // the Secure attribute that the plain one above leaves out.
    ConsoleRequest tls;
    tls.Method = "POST";
    tls.Path = "/v1/console/session";
    tls.Tls = true;
    tls.Headers["content-type"] = "application/json";
    tls.Body = json{{"operator", "bob"}, {"token", kToken}}.dump();
    EXPECT_NE(SetCookie(mConsole->Handle(tls)).find("; Secure"), std::string::npos);
}

TEST_P(ConsoleTest, FailedSignInsFromOneAddressAreLimited) {
    // The fifth wrong token still gets 401, so the limit takes hold on the attempt after five
    // failures.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Send("POST", "/v1/console/session", {{"operator", "x"}, {"token", "no"}}).Status, 401);
    // Even the right token waits once the address is over its limit.
    EXPECT_EQ(Send("POST", "/v1/console/session", {{"operator", "x"}, {"token", kToken}}).Status, 429);
    // One second more than a minute, so the result does not hang on how the exact edge of the
    // window is counted.
    mNow += std::chrono::seconds(61);
    EXPECT_EQ(Send("POST", "/v1/console/session", {{"operator", "x"}, {"token", kToken}}).Status, 200);
}

// Many addresses together cannot try many tokens: past the cap of all
// failures, every sign-in waits a minute.
TEST_P(ConsoleTest, FailedSignInsFromAllAddressesTogetherAreCapped) {
    // Send fixes the remote address, so this builds the request itself and varies the last part of
    // the address. It leaves the fixture's cookie and token alone.
    auto signIn = [&](int address, const char* token) {
        ConsoleRequest r;
        r.Method = "POST";
        r.Path = "/v1/console/session";
        r.RemoteAddress = "198.51.100." + std::to_string(address);
        r.Headers["content-type"] = "application/json";
        r.Body = json{{"operator", "x"}, {"token", token}}.dump();
        return mConsole->Handle(r).Status;
    };
    // The fixture keeps the default cap, so a default-built ConsoleSettings gives the number in
    // force. Each failure comes from a different address, which keeps all of them under the limit
    // of a single address: the refusal that follows can come from the common cap alone.
    for (int i = 0; i < ConsoleSettings{}.FailedSignInsPerMinuteInAll; ++i) EXPECT_EQ(signIn(i, "no"), 401);
    // Stands for an address with no failures of its own. The loop uses the numbers 0 to the cap
    // minus 1, so this holds as long as the cap is at most 200.
    EXPECT_EQ(signIn(200, kToken), 429);
    mNow += std::chrono::seconds(61);
    EXPECT_EQ(signIn(200, kToken), 200);
}

// Operator names follow the rules of the names players see.
TEST_P(ConsoleTest, OperatorNamesThatHideTextAreRefused) {
    // The right token goes with each name, so the 400 is about the name. Even if such refusals
    // counted as failed sign-ins, four of them stay below the five that would lock the address,
    // and the plain name after them still gets in.
    for (const char* hidden : {"Ann\xE2\x80\x8B", "Ann\xE2\x80\xAE", "\xE2\xA0\x80", "Ann\xCC\x81\xCC\x82\xCC\x83"})
        EXPECT_EQ(Send("POST", "/v1/console/session", {{"operator", hidden}, {"token", kToken}}).Status, 400) << hidden;
    EXPECT_EQ(Send("POST", "/v1/console/session", {{"operator", "Ann"}, {"token", kToken}}).Status, 200);
}

// An operator cannot sign in under a name that looks like another one in the log
// (Cyrillic "а" for Latin "a", capital "I" for "l").
TEST_P(ConsoleTest, OperatorNamesThatLookLikeAnotherOperatorsAreRefused) {
    // A name is refused only in comparison with another one, so an operator has to be known before
    // the look-alikes try.
    SignIn("alice");
    // Sends the request without SignIn, which would assert a 200 and overwrite the fixture's
    // session.
    const auto signIn = [&](const std::string& who) {
        return Send("POST", "/v1/console/session", {{"operator", who}, {"token", kToken}});
    };
    // A hex escape takes in as many hex digits as follow it. Here it ends at the letter l; before
    // a letter from a to f the literal would have to be split in two.
    for (const char* alike : {"\xD0\xB0lice", "aIice"}) {
        const auto r = signIn(alike);
        EXPECT_EQ(r.Status, 400) << alike;
        EXPECT_NE(r.Body.find("looks like another operator"), std::string::npos) << r.Body;
    }
    // The same name again is the same operator, not a look-alike, and "alicia" shows that a name
    // which merely starts alike is free.
    EXPECT_EQ(signIn("alice").Status, 200);
    EXPECT_EQ(signIn("alicia").Status, 200);
}

TEST_P(ConsoleTest, SignInRefusesFormPostsAndOtherSites) {
    ConsoleRequest form;
    form.Method = "POST";
    form.Path = "/v1/console/session";
    form.Headers["content-type"] = "application/x-www-form-urlencoded";
    form.Body = "operator=a&token=" + std::string(kToken);
    // The form carries the right token, so it is the content type that is refused. A web page can
    // post a form to another site without asking first, which it cannot do with a JSON type.
    EXPECT_EQ(mConsole->Handle(form).Status, 415);
    // The request is reused with the accepted type and a correct body, which leaves the origin,
    // different from the host, as the reason for the 403.
    form.Headers["content-type"] = "application/json";
    form.Headers["host"] = "console.example";
    form.Headers["origin"] = "https://elsewhere.example";
    form.Body = json{{"operator", "a"}, {"token", kToken}}.dump();
    EXPECT_EQ(mConsole->Handle(form).Status, 403);
}

TEST_P(ConsoleTest, StateChangesWithoutTheSessionsCsrfTokenAreRefused) {
    SignIn();
    // Base version 0 says that the save builds on no earlier set. The same body goes with each
    // attempt below, so what changes between refusal and success is the token alone.
    const json save = {{"base_version", 0}, {"values", InitialValues()}};
    const std::string csrf = mCsrf;
    mCsrf.clear();
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions", save).Status, 403);
    // A token of the right length with the wrong content.
    mCsrf = std::string(64, 'A');
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions", save).Status, 403);
    EXPECT_EQ(Send("DELETE", "/v1/console/session").Status, 403);
    // Another session's token is no good either.
    const std::string mine = mCookie;
    // SignIn overwrites both fields, so the first cookie is put back and paired with the second
    // session's token. Both are real, but they belong to different sessions.
    SignIn("bob");
    const std::string bobs = mCsrf;
    mCookie = mine;
    mCsrf = bobs;
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions", save).Status, 403);
    // None of the refused saves got as far as storing a set. The last save can therefore still
    // name base version 0 and succeed.
    EXPECT_FALSE(Body(Send("GET", "/v1/console/remote-values"))["live"].is_object());
    mCsrf = csrf;
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions", save).Status, 201);
}

TEST_P(ConsoleTest, EditsAreCheckedByTypeAndRangeAndNothingIsSavedOnAFault) {
    SignIn();
    // Each row breaks one rule for one key and gives the exact message. At 33 percent, 731.5 is
    // 550 coins plus 181.5. An even percentage 2k adds 11k coins to 550, which is whole, as the
    // message promises. A null is a value of the wrong type, unlike a missing key, which has its
    // own message further down.
    struct Case {
        const char* key;
        json value;
        const char* message;
    } cases[] = {
        {"starting_coins", -1, "Between 0 and 1000000000."},
        {"starting_coins", "250", "A number."},
        {"starting_coins", nullptr, "A number."},
        {"store_more_coins_percent", 33,
         "The mini package would get 731.5 coins, not a whole number; an even whole percentage always works."},
        {"store_more_coins_percent", 1001, "Between 0 and 1000."},
        {"ad_cooldown_minutes", 2.5, "A whole number."},
        {"allow_free_spins", "yes", "Choose true or false."},
        {"micropack_sku", "Micro 0.99",
         "Lower-case letters, digits, dots and underscores, starting with a letter or digit."},
        {"micropack_sku", "", "Between 1 and 100 characters."},
        {"not_a_key", 1, "The game does not read this key."},
    };
    for (const auto& c : cases) {
        // Starts from a complete, valid set again, so a fault from one row cannot carry over into
        // the next and the named field is the one just changed.
        json values = InitialValues();
        values[c.key] = c.value;
        const auto r = Send("POST", "/v1/console/remote-values/versions", {{"base_version", 0}, {"values", values}});
        EXPECT_EQ(r.Status, 422) << c.key;
        EXPECT_EQ(Body(r)["error"]["code"], "invalid_values");
        EXPECT_EQ(Body(r)["error"]["fields"][c.key], c.message) << c.key;
    }
    // An incomplete set is refused instead of being filled up from the initial values.
    json missing = InitialValues();
    missing.erase("allow_ad_watch");
    EXPECT_EQ(Body(Send("POST", "/v1/console/remote-values/versions",
                        {{"base_version", 0}, {"values", missing}}))["error"]["fields"]["allow_ad_watch"],
              "A value is needed.");
    // After the whole series of faulty saves there is still no live set, so a refusal leaves no
    // version behind and uses up no number.
    EXPECT_TRUE(Body(Send("GET", "/v1/console/remote-values"))["live"].is_null());

    json fine = InitialValues();
    // 550 coins and 226 percent more make 1793, a whole number. Double arithmetic can land just
    // beside it, so a check for exact equality would refuse a valid percentage.
    fine["store_more_coins_percent"] = 226;  // just below a whole number in double arithmetic
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions", {{"base_version", 0}, {"values", fine}}).Status, 201);
}

TEST_P(ConsoleTest, SavesMakeVersionsWithWhoAndWhenAndRestoreCopiesAnOldOne) {
    SignIn("alice");
    json v1 = InitialValues();
    v1["starting_coins"] = 250;
    ASSERT_EQ(Send("POST", "/v1/console/remote-values/versions", {{"base_version", 0}, {"values", v1}}).Status, 201);
    mNow += std::chrono::minutes(5);
    json v2 = v1;
    v2["allow_free_spins"] = false;
    v2["no_ad_free_coins"] = 75;
    // Names version 1 as its base, which is the live one at this moment, and becomes version 2.
    auto saved = Send("POST", "/v1/console/remote-values/versions",
                      {{"base_version", 1}, {"values", v2}, {"comment", "weekend"}});
    ASSERT_EQ(saved.Status, 201);
    EXPECT_EQ(Body(saved)["version"], 2);

    // A save based on an old version would drop the newer one's edits.
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions", {{"base_version", 1}, {"values", v1}}).Status, 409);

    auto page = Body(Send("GET", "/v1/console/remote-values"));
    EXPECT_EQ(page["live"]["version"], 2);
    EXPECT_EQ(page["live"]["author"], "alice");
    // The list runs from newest to oldest, and each entry names what changed against the set
    // before it. Version 2 differs from version 1 in two keys, while version 1 is compared with
    // the initial values and differs in the starting coins.
    EXPECT_EQ(page["versions"][0]["changed"], json({"allow_free_spins", "no_ad_free_coins"}));
    EXPECT_EQ(page["versions"][0]["comment"], "weekend");
    EXPECT_EQ(page["versions"][1]["changed"], json({"starting_coins"}));
    for (const auto& k : page["keys"])
        if (k["key"] == "starting_coins") {
            // The key's row shows the live value beside the initial one: 250 was saved, 100 is
            // where the set started.
            EXPECT_EQ(k["value"], 250);
            EXPECT_EQ(k["initial"], 100);
            EXPECT_EQ(k["type"], "double");
        }

    // A restore is a save of its own: it needs the current base version and adds version 3 with
    // the values of version 1. Version 2 stays in the history, and the numbers go on instead of
    // back.
    auto restored = Send("POST", "/v1/console/remote-values/versions/1/restore", {{"base_version", 2}});
    ASSERT_EQ(restored.Status, 201) << restored.Body;
    EXPECT_EQ(Body(restored)["version"], 3);
    auto three = Body(Send("GET", "/v1/console/remote-values/versions/3"));
    EXPECT_EQ(three["values"], Body(Send("GET", "/v1/console/remote-values/versions/1"))["values"]);
    EXPECT_EQ(three["restored_from"], 1);
    EXPECT_EQ(three["author"], "alice");
    // The base is right, so the 404 speaks of version 9, which does not exist.
    EXPECT_EQ(Send("POST", "/v1/console/remote-values/versions/9/restore", {{"base_version", 3}}).Status, 404);

    // The game's next fetch gets the live version, each value of the type it reads.
    const auto game = Player("device-game", "Gamer");
    auto fetched = mBackend->GetRemoteValues(game.SessionTicket);
    ASSERT_TRUE(fetched.Ok());
    EXPECT_EQ(fetched.Value().Version, 3);
    // std::get throws std::bad_variant_access when the value is held as another type, so these
    // lines check the stored type along with the value. The numbers are those of version 1: free
    // spins are on again and the free coins are 50, not the 75 of version 2.
    EXPECT_EQ(std::get<double>(fetched.Value().Values.at("starting_coins")), 250.0);
    EXPECT_EQ(std::get<bool>(fetched.Value().Values.at("allow_free_spins")), true);
    EXPECT_EQ(std::get<std::int64_t>(fetched.Value().Values.at("no_ad_free_coins")), 50);
    EXPECT_EQ(std::get<std::string>(fetched.Value().Values.at("micropack_sku")), "micro_0.99");
}

TEST_P(ConsoleTest, ASetPublishedWithoutTheConsoleIsTheBaseOfTheNextSave) {
    // Published through the backend with a single key, so the set has neither a console author nor
    // the remaining keys.
    PublishRemoteValuesRequest other;
    other.Values["starting_coins"] = 300.0;
    ASSERT_TRUE(mBackend->OperatorPublishRemoteValues(other).Ok());
    SignIn();
    auto page = Body(Send("GET", "/v1/console/remote-values"));
    EXPECT_EQ(page["live"]["version"], 1);
    // A set without a console entry still has to be shown, with this text in place of an
    // operator's name.
    EXPECT_EQ(page["live"]["author"], "(published without the console)");
    for (const auto& k : page["keys"]) {
        if (k["key"] == "starting_coins") {
            EXPECT_EQ(k["value"], 300);
        }
        if (k["key"] == "allow_ad_watch") {
            EXPECT_EQ(k["value"], true);  // not in that set: the game's own
        }
    }
    // The console has saved nothing yet, but a set is live as version 1, so a save that claims to
    // build on nothing conflicts. The same values with base 1 go through.
    EXPECT_EQ(
        Send("POST", "/v1/console/remote-values/versions", {{"base_version", 0}, {"values", InitialValues()}}).Status,
        409);
    EXPECT_EQ(
        Send("POST", "/v1/console/remote-values/versions", {{"base_version", 1}, {"values", InitialValues()}}).Status,
        201);
}

TEST_P(ConsoleTest, SessionsEndWhenIdleAndAtSignOut) {
    SignIn();
    // The session answers after 29 minutes without a request and is gone after 31 more.
    mNow += std::chrono::minutes(29);
    EXPECT_EQ(Send("GET", "/v1/console/session").Status, 200);
    mNow += std::chrono::minutes(31);
    EXPECT_EQ(Send("GET", "/v1/console/session").Status, 401);

    SignIn();
    auto out = Send("DELETE", "/v1/console/session");
    EXPECT_EQ(out.Status, 204);
    // A Max-Age of zero tells the browser to drop the cookie.
    EXPECT_NE(SetCookie(out).find("Max-Age=0"), std::string::npos);
    // The fixture still sends the old cookie, so the 401 shows that the session has ended on the
    // server and not just in the browser.
    EXPECT_EQ(Send("GET", "/v1/console/remote-values").Status, 401);
}

TEST_P(ConsoleTest, RenameAndRemoveADisplayNameKeepThePlayersDataAndAreLogged) {
    const auto rude = Player("device-rude", "Rude Name");
    const auto kind = Player("device-kind", "Kind Name");
    // Gives both players a score on one board, so that the renamed player has a place to keep.
    ASSERT_TRUE(mBackend->UpdatePlayerStatistics(rude.SessionTicket, {{{"Top 3 minutes", 900}}}).Ok());
    ASSERT_TRUE(mBackend->UpdatePlayerStatistics(kind.SessionTicket, {{{"Top 3 minutes", 400}}}).Ok());
    ASSERT_TRUE(mBackend->UpdateUserData(rude.SessionTicket, {{{"Credit", "1234.5"}}}).Ok());
    SignIn("mod");

    // The search ignores case: "rude" finds "Rude Name". Positions count from 0, and the size is
    // that of the whole board, 2, although one row matches.
    auto found =
        Body(Send("GET", "/v1/console/leaderboards", json(), true, {{"board", "Top 3 minutes"}, {"q", "rude"}}));
    ASSERT_EQ(found["rows"].size(), 1u);
    EXPECT_EQ(found["rows"][0]["position"], 0);
    EXPECT_EQ(found["size"], 2);

    const std::string path = "/v1/console/players/" + rude.PlayerId + "/display-name";
    // A blank name, a name of 26 characters and an unknown player are refused, and none of these
    // attempts may show up in the player's name history, which is counted at the end.
    EXPECT_EQ(Send("POST", path, {{"display_name", "  "}}).Status, 422);
    EXPECT_EQ(Send("POST", path, {{"display_name", std::string(26, 'x')}}).Status, 422);
    EXPECT_EQ(Send("POST", "/v1/console/players/FFFFFFFFFFFFFFFF/display-name", {{"display_name", "A"}}).Status, 404);
    auto renamed = Send("POST", path, {{"display_name", " Polite Name "}});
    ASSERT_EQ(renamed.Status, 200) << renamed.Body;
    EXPECT_EQ(Body(renamed)["display_name"], "Polite Name");

    auto board = Body(Send("GET", "/v1/console/leaderboards", json(), true, {{"board", "Top 3 minutes"}}));
    EXPECT_EQ(board["rows"][0]["display_name"], "Polite Name");
    EXPECT_EQ(board["rows"][0]["score"], 900);
    // The game sees the new name too.
    auto profile = mBackend->GetPlayerProfile(kind.SessionTicket, {rude.PlayerId});
    ASSERT_TRUE(profile.Ok());
    EXPECT_EQ(profile.Value().DisplayName, "Polite Name");

    // Not to a look-alike of another player's name; its own stays its own.
    const auto alike = Send("POST", path, {{"display_name", "Kind N\xD0\xB0me"}});
    // The right length and a valid form do not help; the name is compared by its look with those
    // of other players.
    EXPECT_EQ(alike.Status, 422);
    EXPECT_NE(alike.Body.find("looks like another player"), std::string::npos) << alike.Body;
    // The player's own current name looks the same as this one, so the comparison has to leave the
    // player's own row out. The second request sets the plain spelling again.
    EXPECT_EQ(Send("POST", path, {{"display_name", "Polite N\xD0\xB0me"}}).Status, 200);
    EXPECT_EQ(Send("POST", path, {{"display_name", "Polite Name"}}).Status, 200);

    // A null takes the name away, unlike the blank text above, which is refused.
    ASSERT_EQ(Send("POST", path, {{"display_name", nullptr}}).Status, 200);
    // Removing the name leaves the rest of the player in place: the balance and the score of 900
    // are those stored before the first rename.
    auto player = Body(Send("GET", "/v1/console/players/" + rude.PlayerId));
    EXPECT_EQ(player["display_name"], "");
    EXPECT_EQ(player["balances"]["Credit"], "1234.5");
    EXPECT_EQ(player["statistics"][0]["value"], 900);
    // Four changes went through: the polite name, its look-alike spelling, the polite name again
    // and the removal. Entries run from oldest to newest, so index 0 is the first rename and index
    // 3 the removal.
    ASSERT_EQ(player["moderation"].size(), 4u);
    EXPECT_EQ(player["moderation"][0]["operator"], "mod");
    EXPECT_EQ(player["moderation"][0]["old_name"], "Rude Name");
    EXPECT_EQ(player["moderation"][0]["new_name"], "Polite Name");
    EXPECT_EQ(player["moderation"][3]["new_name"], "");
}

TEST_P(ConsoleTest, PlayersAreFoundByIdOrNamePrefixAndLikeWildcardsAreLiteral) {
    const auto a = Player("device-a", "Lucky_Ace");
    Player("device-b", "Lucky Bee");
    Player("device-c", "LuckyXAce");
    SignIn();
    // In SQL LIKE an underscore stands for one character of any kind. Unescaped, "lucky_" would
    // match all three names; taken literally it leaves "Lucky_Ace". The case is ignored.
    auto byName = Body(Send("GET", "/v1/console/players", json(), true, {{"q", "lucky_"}}));
    ASSERT_EQ(byName["players"].size(), 1u);
    EXPECT_EQ(byName["players"][0]["player_id"], a.PlayerId);
    // The same search field takes a player's id, and the row found that way carries the display
    // name.
    auto byId = Body(Send("GET", "/v1/console/players", json(), true, {{"q", a.PlayerId}}));
    ASSERT_EQ(byId["players"].size(), 1u);
    EXPECT_EQ(byId["players"][0]["display_name"], "Lucky_Ace");
    // A plain prefix finds all three, so the single hit above comes from the underscore.
    EXPECT_EQ(Body(Send("GET", "/v1/console/players", json(), true, {{"q", "luck"}}))["players"].size(), 3u);
    EXPECT_EQ(Send("GET", "/v1/console/players", json(), true, {{"q", ""}}).Status, 400);
}

TEST_P(ConsoleTest, LeaderboardPagesAndBadParameters) {
    // Scores run from 100 to 129, one per player, so the player at position p has 129 minus p and
    // the places below can be worked out.
    for (int i = 0; i < 30; ++i) {
        const auto p = Player("device-" + std::to_string(i), "Player " + std::to_string(i));
        ASSERT_TRUE(mBackend->UpdatePlayerStatistics(p.SessionTicket, {{{"Top 10 minutes", 100 + i}}}).Ok());
    }
    SignIn();
    // Ten rows are asked for from position 25, but the board ends at 29, so five come back. The
    // first has a score of 129 - 25 = 104.
    auto page = Body(Send("GET", "/v1/console/leaderboards", json(), true,
                          {{"board", "Top 10 minutes"}, {"start", "25"}, {"count", "10"}}));
    EXPECT_EQ(page["total"], 30);
    ASSERT_EQ(page["rows"].size(), 5u);
    EXPECT_EQ(page["rows"][0]["position"], 25);
    EXPECT_EQ(page["rows"][0]["score"], 104);
    // A search's rows carry their places on the whole board.
    auto found = Body(Send("GET", "/v1/console/leaderboards", json(), true,
                           {{"board", "Top 10 minutes"}, {"q", "player 1"}, {"start", "1"}, {"count", "10"}}));
    // The size counts the board and the total counts the matches. Matches are ordered by score, so
    // "Player 19" comes first and start 1 skips it. "Player 18" has 118 points and place 129 - 118
    // = 11; "Player 1" has 101 points and place 28.
    EXPECT_EQ(found["size"], 30);
    EXPECT_EQ(found["total"], 11);  // "Player 1" and "Player 10" to "Player 19"
    ASSERT_EQ(found["rows"].size(), 10u);
    EXPECT_EQ(found["rows"][0]["display_name"], "Player 18");
    EXPECT_EQ(found["rows"][0]["position"], 11);
    EXPECT_EQ(found["rows"][9]["display_name"], "Player 1");
    EXPECT_EQ(found["rows"][9]["position"], 28);
    // An unknown board, a count above the limit and a negative start are refused with 400 and not
    // corrected to the nearest valid value.
    EXPECT_EQ(Send("GET", "/v1/console/leaderboards", json(), true, {{"board", "Top 5 minutes"}}).Status, 400);
    EXPECT_EQ(
        Send("GET", "/v1/console/leaderboards", json(), true, {{"board", "Top 10 minutes"}, {"count", "101"}}).Status,
        400);
    EXPECT_EQ(
        Send("GET", "/v1/console/leaderboards", json(), true, {{"board", "Top 10 minutes"}, {"start", "-1"}}).Status,
        400);
}

TEST_P(ConsoleTest, ASeasonResetEmptiesOneBoardIsLoggedAndTheBoardFillsAgain) {
    const auto ann = Player("device-ann-season", "Ann");
    const auto bea = Player("device-bea-season", "Bea");
    // Ann is on both boards, so the reset of one can be seen to leave the other alone.
    ASSERT_TRUE(mBackend->UpdatePlayerStatistics(ann.SessionTicket, {{{"Top 3 minutes", 90}, {"Top 10 minutes", 300}}}).Ok());
    ASSERT_TRUE(mBackend->UpdatePlayerStatistics(bea.SessionTicket, {{{"Top 3 minutes", 40}}}).Ok());
    SignIn("season");
    const auto board = [&](const char* name) {
        return Body(Send("GET", "/v1/console/leaderboards", json(), true, {{"board", name}}));
    };

    // A board that does not exist, a number in place of a name and a missing name.
    for (const json& bad : {json{{"board", "Top 5 minutes"}}, json{{"board", 3}}, json::object()})
        EXPECT_EQ(Send("POST", "/v1/console/leaderboards/reset", bad).Status, 400) << bad;
    EXPECT_EQ(Send("POST", "/v1/console/leaderboards/reset", {{"board", "Top 3 minutes"}}, false).Status, 403);
    // Both players are still there, so neither the bad bodies nor the request without a CSRF
    // header removed a row.
    EXPECT_EQ(board("Top 3 minutes")["size"], 2);

    const auto reset = Send("POST", "/v1/console/leaderboards/reset", {{"board", "Top 3 minutes"}});
    ASSERT_EQ(reset.Status, 200) << reset.Body;
    EXPECT_EQ(Body(reset)["removed"], 2);
    EXPECT_EQ(board("Top 3 minutes")["size"], 0);
    EXPECT_TRUE(board("Top 3 minutes")["rows"].empty());
    EXPECT_EQ(board("Top 10 minutes")["size"], 1);  // the other board keeps its season
    // The game sees the new season: no rows, no place, no best of its own.
    EXPECT_TRUE(mBackend->GetLeaderboard(ann.SessionTicket, {"Top 3 minutes", 0, 10}).Value().Rows.empty());
    EXPECT_TRUE(mBackend->GetLeaderboardAroundPlayer(ann.SessionTicket, {"Top 3 minutes", 10}).Value().Rows.empty());
    EXPECT_TRUE(mBackend->GetPlayerStatistics(ann.SessionTicket, {{"Top 3 minutes"}}).Value().Statistics.empty());
    const auto logged = Logged(GetParam(), mTemp, "reset_board");
    // Exactly one entry: the refused attempts were not logged, and the entry holds the number of
    // rows removed.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, "season");
    EXPECT_EQ(logged[0].second, (json{{"board", "Top 3 minutes"}, {"removed", 2}}));

    // The board fills again, and its places and counts start afresh.
    ASSERT_TRUE(mBackend->UpdatePlayerStatistics(bea.SessionTicket, {{{"Top 3 minutes", 10}}}).Ok());
    ASSERT_TRUE(mBackend->UpdatePlayerStatistics(ann.SessionTicket, {{{"Top 3 minutes", 5}}}).Ok());
    const auto rows = board("Top 3 minutes");
    EXPECT_EQ(rows["size"], 2);
    ASSERT_EQ(rows["rows"].size(), 2u);
    EXPECT_EQ(rows["rows"][0]["display_name"], "Bea");
    EXPECT_EQ(rows["rows"][1]["score"], 5);
    // With room for one row the list holds Ann alone. Her position is 1, counted from 0, because
    // Bea's 10 is above her 5.
    const auto around = mBackend->GetLeaderboardAroundPlayer(ann.SessionTicket, {"Top 3 minutes", 1}).Value().Rows;
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0].Position, 1);
    EXPECT_EQ(Body(Send("POST", "/v1/console/leaderboards/reset", {{"board", "Top 3 minutes"}}))["removed"], 2);
}

// Resets while players post: afterwards the board's counts agree with its rows.
TEST_P(ConsoleTest, ASeasonResetDuringPostsLeavesTheBoardsCountsExact) {
    std::vector<LoginResponse> players;
    for (int i = 0; i < 8; ++i) players.push_back(Player("device-reset-race-" + std::to_string(i), "Racer" + std::to_string(i)));
    SignIn("season");
    // The posting threads report through this flag, which the main thread reads once they have
    // ended.
    std::atomic<bool> failed{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                // The threads start at players 0, 3, 6 and 1 and then walk round the eight, so
                // different threads post for the same player and board.
                const auto& who = players[static_cast<std::size_t>((t * 3 + i) % players.size())];
                if (!mBackend->UpdatePlayerStatistics(who.SessionTicket, {{{"Top 3 minutes", i * 7 + t}}}).Ok())
                    failed = true;
            }
        });
    // The resets are spaced by short pauses so that they fall between and into the posts. They
    // come from this thread alone, while the posters use the backend and leave the fixture's
    // session alone.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Send("POST", "/v1/console/leaderboards/reset", {{"board", "Top 3 minutes"}}).Status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The counts are compared once the board stands still; during the posts two reads could differ
    // for good reasons.
    for (auto& t : posters) t.join();
    ASSERT_FALSE(failed);
    // A hundred rows are more than the eight players can fill, so this is the whole board and its
    // length can be held against the stored size.
    const auto top = mBackend->GetLeaderboard(players[0].SessionTicket, {"Top 3 minutes", 0, 100}).Value().Rows;
    const auto page = Body(Send("GET", "/v1/console/leaderboards", json(), true, {{"board", "Top 3 minutes"}}));
    EXPECT_EQ(page["size"], top.size());
    for (const auto& who : players) {
        const auto around = mBackend->GetLeaderboardAroundPlayer(who.SessionTicket, {"Top 3 minutes", 1}).Value().Rows;
        // A player whose last post came before the final reset has no row and so no place to
        // compare.
        if (around.empty()) continue;
        // The place found for a player has to be the index of that player's row in the full list.
        // It is checked against the length first, because a wrong count could point past the end.
        ASSERT_LT(static_cast<std::size_t>(around[0].Position), top.size());
        EXPECT_EQ(top[static_cast<std::size_t>(around[0].Position)].PlayerId, who.PlayerId);
    }
}

TEST_P(ConsoleTest, RefusedRecordsAreCountedPerBoardAndReason) {
    // The boards are chosen when the backend opens, so the flag takes effect through this close
    // and reopen. Players and the session are made afterwards.
    Close();
    mPlainBoards = false;  // the server's default: the timed boards take checked records only
    Open();
    const auto ann = Player("device-ann-refused", "Ann");
    const auto bea = Player("device-bea-refused", "Bea");
    SignIn();
    // Without refusals the answer is an empty list, not null.
    EXPECT_EQ(Body(Send("GET", "/v1/console/timed-refusals"))["refusals"], json::array());

    const auto game = mBackend->StartTimedGame(ann.SessionTicket, {"Top 3 minutes"});
    ASSERT_TRUE(game.Ok()) << game.Error().Message;
    // Bea sends a record for the game that Ann started: one refusal as not her game, which must
    // not use the game up, as Ann's own record goes through next.
    EXPECT_EQ(mBackend->SendTimedGameRecord(bea.SessionTicket, {game.Value().GameId, {}}).Error().Code,
              ErrorCode::NotYourGame);
    ASSERT_TRUE(mBackend->SendTimedGameRecord(ann.SessionTicket, {game.Value().GameId, {}}).Ok());
    // The game already has its record, so both repeats are refused and counted under one reason.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(mBackend->SendTimedGameRecord(ann.SessionTicket, {game.Value().GameId, {}}).Error().Code,
                  ErrorCode::AlreadyRecorded);
    // A plain post to a checked board is refused as well and counts against the board it named,
    // here the ten-minute one.
    EXPECT_EQ(mBackend->UpdatePlayerStatistics(ann.SessionTicket, {{{"Top 10 minutes", 999}}}).Error().Code,
              ErrorCode::RankedBoard);

    // JSON arrays compare in order, so the sorting is part of the check: by board as text, where
    // "Top 10" comes before "Top 3", then by reason. The one accepted record appears nowhere.
    EXPECT_EQ(Body(Send("GET", "/v1/console/timed-refusals"))["refusals"],
              (json{{{"board", "Top 10 minutes"}, {"reason", "ranked_board"}, {"count", 1}},
                    {{"board", "Top 3 minutes"}, {"reason", "already_recorded"}, {"count", 2}},
                    {{"board", "Top 3 minutes"}, {"reason", "not_your_game"}, {"count", 1}}}));
    mCookie.clear();
    EXPECT_EQ(Send("GET", "/v1/console/timed-refusals").Status, 401);
}

TEST_P(ConsoleTest, TheScoreDistributionCountsEachPlayersBestInRoundBuckets) {
    // With buckets of 200 points, -7, 0 and 199 fall into the first and both scores of 200 into
    // the second. 950 belongs to the fifth, 800 to 999, and 1000 to the sixth.
    const int scores[] = {-7, 0, 199, 200, 200, 950, 1000};
    for (std::size_t i = 0; i < std::size(scores); ++i) {
        const auto p = Player("device-" + std::to_string(i), "Scorer " + std::to_string(i));
        ASSERT_TRUE(mBackend->UpdatePlayerStatistics(p.SessionTicket, {{{"Top 3 minutes", scores[i]}}}).Ok());
    }
    SignIn();
    const auto a = Body(Send("GET", "/v1/console/analytics"));
    const auto& top3 = a["score_distribution"]["Top 3 minutes"];
    EXPECT_EQ(top3["labels"][0], "0–199");
    EXPECT_EQ(top3["labels"][9], "1800–1999");
    // The first bucket holds the scores below 0 too.
    EXPECT_EQ(top3["players"], json({3, 2, 0, 0, 1, 1, 0, 0, 0, 0}));
    // A board without scores still gives ten buckets, so the chart has its full width.
    EXPECT_EQ(a["score_distribution"]["Top 10 minutes"]["players"], json({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Bests near the largest score on one board: buckets of their own size,
    // every player in a real bucket, the other board's buckets its own.
    const int huge[] = {2147483647, 2000000000, 5};
    for (std::size_t i = 0; i < std::size(huge); ++i) {
        const auto p = Player("device-huge-" + std::to_string(i), "Huge " + std::to_string(i));
        ASSERT_TRUE(mBackend->UpdatePlayerStatistics(p.SessionTicket, {{{"Top 10 minutes", huge[i]}}}).Ok());
    }
    const auto b = Body(Send("GET", "/v1/console/analytics"));
    const auto& top10 = b["score_distribution"]["Top 10 minutes"];
    EXPECT_EQ(top10["labels"][0], "0–499999999");
    EXPECT_EQ(top10["labels"][9], "4500000000–4999999999");
    EXPECT_EQ(top10["players"], json({1, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
    // The large scores on one board must not stretch the buckets of the other.
    EXPECT_EQ(b["score_distribution"]["Top 3 minutes"]["labels"][0], "0–199");
    EXPECT_EQ(b["score_distribution"]["Top 3 minutes"]["players"], top3["players"]);
}

TEST_P(ConsoleTest, AnalyticsCountEachDaysEventsStoredBeforeAndAfterTheConsoleStarted) {
    Player("device-events", "Events");  // the events' player
    // The console's tables are dropped next, which needs the backend and the console closed. The
    // player stays in the database for the events to refer to.
    Close();
    ForgetTheConsole(GetParam(), mTemp);
    // Fills in the kind and the database, so the calls below show the day, the kind of event, the
    // name and the detail.
    const auto store = [&](const std::string& day, const std::string& what, const std::string& name,
                           const json& detail) { StoreEvent(GetParam(), mTemp, day, what, name, detail); };
    const json hand = {{"parameter", "gametype"}, {"value", "Practice"}};
    // Stored before the console first opened the database: counted by its fold.
    store("2026-12-24", "event", "hand_played", hand);
    store("2026-12-23", "screen", "Store", {{"class", ""}});
    store("2026-11-20", "event", "hand_played", hand);  // older than 30 days
    Open();
    // Stored after: each counts itself as it is stored.
    store("2026-12-24", "event", "hand_played", hand);
    store("2026-12-24", "event", "hand_played", {{"parameter", "gametype"}, {"value", "3 Minutes"}});
    store("2026-12-24", "event", "hand_played", {{"parameter", "gametype"}, {"value", "<b>odd</b>"}});
    store("2026-12-23", "screen", "Store", {{"class", ""}});
    store("2026-12-23", "screen", "3 Minutes", {{"class", ""}});
    store("2026-12-24", "event", "free_wheel_spin", {{"parameter", "win"}, {"value", 250}});
    store("2026-12-24", "event", "free_wheel_spin", {{"parameter", "win"}, {"value", 50}});
    store("2026-12-24", "event", "free_refill", {{"parameter", "coins"}, {"value", 50.0}});
    store("2026-12-24", "event", "buy_clicked", {{"parameter", "productid"}, {"value", "standard_4.99"}});
    store("2026-12-24", "event", "buy_clicked", {{"parameter", "productid"}, {"value", "=cmd|' /C calc'!A0"}});
    store("2026-12-24", "event", "post_hand_facebook_success", json::object());
    SignIn();

    json a;
    // The older events are counted in the background after the start, so the answer is asked for
    // again until nothing is left, for about five seconds at most.
    for (int i = 0; i < 500; ++i) {
        a = Body(Send("GET", "/v1/console/analytics"));
        if (a["events_not_counted_yet"] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(a["events_not_counted_yet"], 0);
    ASSERT_EQ(a["days"].size(), 30u);
    EXPECT_EQ(a["days"][0], "2026-11-25");
    EXPECT_EQ(a["days"][29], "2026-12-24");
    // Three events from before the start and eleven from after it. The November one is included,
    // although it lies outside the 30 days shown.
    EXPECT_EQ(a["events_total"], 14);
    // Index 29 is the newest day, 24 December; a step back of 1 gives the 23rd.
    auto last = [&](const json& series, int back = 0) { return series[29 - back]; };
    // One hand was stored before the console started and one after it. A 1 here would mean that
    // one way of counting is missing, a 3 that an event was counted twice.
    EXPECT_EQ(last(a["hands_by_mode"]["Practice"]), 2);
    EXPECT_EQ(last(a["hands_by_mode"]["3 Minutes"]), 1);
    // A mode outside the known ones goes under a fixed label, so text from a report does not
    // become a name in the console. Product ids are treated the same way below.
    EXPECT_EQ(last(a["hands_by_mode"]["(other)"]), 1);
    EXPECT_EQ(last(a["store_visits"], 1), 2);
    // The same report kind feeds two figures: the screen named "Store" counts as a store visit,
    // the one named "3 Minutes" as a timed game.
    EXPECT_EQ(last(a["timed_games"]["3 Minutes"], 1), 1);
    EXPECT_EQ(last(a["wheel_spins"]["count"]), 2);
    // The coins are summed over the events, 250 + 50, while the count beside it is 2.
    EXPECT_EQ(last(a["wheel_spins"]["coins_won"]), 300);
    EXPECT_EQ(last(a["free_refills"]["coins"]), 50);
    EXPECT_EQ(last(a["buy_clicks_by_product"]["standard_4.99"]), 1);
    EXPECT_EQ(last(a["buy_clicks_by_product"]["(other)"]), 1);
    EXPECT_EQ(last(a["shares"]["success"]), 1);
    int hands = 0;
    for (const auto& n : a["hands_by_mode"]["Practice"]) hands += n.get<int>();
    EXPECT_EQ(hands, 2);  // the November hand is outside the 30 days

    const auto csv = Send("GET", "/v1/console/analytics.csv");
    ASSERT_EQ(csv.Status, 200);
    EXPECT_EQ(csv.ContentType, "text/csv; charset=utf-8");
    // The fixed columns come first. Those for products and for other modes depend on the data and
    // follow at the end, and the odd product id is not among the headings.
    EXPECT_EQ(csv.Body.substr(0, csv.Body.find("\r\n")),
              "day,\"hands Practice\",\"hands 3 Minutes\",\"hands 10 Minutes\",\"timed games 3 Minutes\","
              "\"timed games 10 Minutes\",\"store visits\",\"store panel shown\",\"free refills\","
              "\"free refill coins\",\"wheel spins\",\"wheel coins won\",\"shares suggested\","
              "\"shares started\",\"shares success\",\"shares failed\",\"buy clicked (other)\","
              "\"buy clicked standard_4.99\",\"hands (other)\"");
    // The line breaks on both sides make this match the whole row. In the order of the headings:
    // two, one and no hands, no timed games, visits or panels, one refill of 50, two spins worth
    // 300, one successful share, two buy clicks under separate headings and one hand in another
    // mode.
    EXPECT_NE(csv.Body.find("\r\n2026-12-24,2,1,0,0,0,0,0,1,50,2,300,0,0,1,0,1,1,1\r\n"), std::string::npos)
        << csv.Body;
    // The range is 1 to 90 days; the values just outside it are refused.
    EXPECT_EQ(Send("GET", "/v1/console/analytics", json(), true, {{"days", "0"}}).Status, 400);
    EXPECT_EQ(Send("GET", "/v1/console/analytics", json(), true, {{"days", "91"}}).Status, 400);

    // Retention deletes the reports a small batch at a time; the days' figures stay.
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(24);
    std::vector<std::int64_t> batches;
    // Fourteen reports in batches of four go as 4, 4, 4 and 2. A batch smaller than asked for
    // means that nothing is left, and the limit of 20 rounds keeps a wrong count from looping on.
    for (int round = 0; round < 20; ++round) {
        const auto gone = mBackend->PruneAnalytics(later, 4);
        ASSERT_TRUE(gone.Ok()) << gone.Error().Message;
        batches.push_back(gone.Value());
        if (gone.Value() < 4) break;
    }
    EXPECT_EQ(batches, (std::vector<std::int64_t>{4, 4, 4, 2}));
    // The daily figures stand in tables of their own, so deleting the reports they were counted
    // from must not lower them.
    const json kept = Body(Send("GET", "/v1/console/analytics"));
    EXPECT_EQ(last(kept["hands_by_mode"]["Practice"]), 2);
    EXPECT_EQ(last(kept["wheel_spins"]["coins_won"]), 300);
    EXPECT_EQ(last(kept["store_visits"], 1), 2);
}

// Several server processes on one PostgreSQL database, each with its storage and
// its console's store.
class ConsolePostgresTest : public ::testing::Test {
protected:
    void SetUp() override { VANTOREL_SKIP_UNAVAILABLE("postgresql"); }

    struct Process {
        std::unique_ptr<BackendService> Backend;
        std::unique_ptr<ConsoleStore> Console;  // goes before the backend's storage
    };
    // On a failed open both pointers stay null, which is why the tests assert on them before use.
    // The PostgreSQL pointer is read before the storage is moved into the backend and stays good
    // because the backend keeps that storage alive.
    Process Start() {
        Process p;
        auto storage = MakeStorage("postgresql", mTemp);
        auto* postgres = dynamic_cast<PostgresStorage*>(storage.get());
        auto opened = BackendService::Open(BackendSettings{}, std::move(storage));
        EXPECT_TRUE(opened.Ok()) << opened.Error().Message;
        if (!opened.Ok()) return p;
        p.Backend = std::move(opened.Value());
        p.Console = OpenConsolePostgresStore(*postgres);
        return p;
    }
    // Called from several threads. A failed login gives an empty response instead of reading a
    // missing value, so the thread goes on and its later calls report the failure.
    static LoginResponse Login(BackendService& backend, const std::string& customId) {
        auto login = backend.LoginWithCustomId({BackendSettings::DefaultTitleId, true, LoginId(customId)});
        EXPECT_TRUE(login.Ok());
        return login.Ok() ? login.Value() : LoginResponse{};
    }
    using Figures = std::map<std::tuple<std::string, std::string, std::string>, std::pair<std::int64_t, std::int64_t>>;
    // Turns the list into a map from day, name and key to count and sum, so two stores can be
    // compared without regard to the order in which they return their rows.
    static Figures FiguresOf(const ConsoleAnalytics& a) {
        Figures out;
        for (const auto& e : a.Events) out[{e.Day, e.Name, e.Key}] = {e.Count, e.Sum};
        return out;
    }

    TempDatabase mTemp;
};

TEST_F(ConsolePostgresTest, TwoProcessesSeeEachOthersConsoleRecords) {
    auto one = Start();
    auto two = Start();
    ASSERT_TRUE(one.Console && two.Console);

    // The base is read through the other process and used for the save, so the version numbers
    // have to mean the same to both. Without a live set the base is 0.
    const auto live = two.Console->LiveRemoteValues();
    const auto saved = one.Console->SaveRemoteValues({{"starting_coins", 300.0}}, live ? live->Version : 0,
                                                     {0, "alice", "", "weekend", 0, json()});
    ASSERT_TRUE(saved);
    const auto version = *saved;
    // Read by the version number that the first process returned, through the second one's own
    // store.
    const auto seen = two.Console->RemoteValues(version);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Author, "alice");
    EXPECT_EQ(seen->Comment, "weekend");
    EXPECT_EQ(seen->Values["starting_coins"], 300.0);
    EXPECT_EQ(two.Console->LiveRemoteValues()->Version, version);

    const auto player = Login(*two.Backend, "rude");
    using Rename = ConsoleStore::Rename;
    // The rename goes through one process and the removal through the other, so the history is
    // written from both sides.
    ASSERT_EQ(one.Console->SetDisplayName(player.PlayerId, "Polite", "", "mod"), Rename::Done);
    ASSERT_EQ(two.Console->SetDisplayName(player.PlayerId, std::nullopt, "", "other mod"), Rename::Done);
    EXPECT_EQ(two.Console->SetDisplayName("FFFFFFFFFFFFFFFF", "Nobody", "", "mod"), Rename::NoPlayer);
    for (auto* console : {one.Console.get(), two.Console.get()}) {
        const auto detail = console->Player(player.PlayerId);
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->Summary.DisplayName, "");
        // Both stores must give the same two entries in the same order. The second entry's old
        // name is "Polite", so the process that removed the name had seen the rename made by the
        // other.
        ASSERT_EQ(detail->NameChanges.size(), 2u);
        EXPECT_EQ(detail->NameChanges[0].Operator, "mod");
        EXPECT_EQ(detail->NameChanges[0].NewName, "Polite");
        EXPECT_EQ(detail->NameChanges[1].Operator, "other mod");
        EXPECT_EQ(detail->NameChanges[1].OldName, "Polite");
    }
}

// Events stored before the console's schema are folded by whichever process
// gets to each slice first, once; events stored meanwhile through both count
// themselves as they are stored.
TEST_F(ConsolePostgresTest, TwoProcessesFoldTheOlderEventsOnceBetweenThem) {
    {
        // The process ends with this block: the tables dropped next must not be in use. Its login
        // leaves the player to whom the older events belong.
        auto first = Start();
        ASSERT_TRUE(first.Backend);
        Login(*first.Backend, "events");
    }
    ForgetTheConsole("postgresql", mTemp);
    // The kind of event repeats every 4 rows and the day every 3, so 12 combinations come round.
    // 100000 is 12 times 8333 and 4 more, so each combination has 8333 or 8334 events.
    constexpr int kOlder = 100000;
    // The connection is a temporary and closes at the end of the statement, before the processes
    // start. PostgreSQL arrays count from 1, hence the remainder plus 1.
    PgConnection(*TestPostgres(), mTemp.Schema())
        .Run(R"sql(
        INSERT INTO analytics (player, received_at, client_time, kind, name, detail)
        SELECT (SELECT MIN(id) FROM players), TIMESTAMPTZ '2026-12-20 12:00:00+00' + (i % 3) * INTERVAL '1 day', '',
            CASE i % 4 WHEN 3 THEN 'screen' ELSE 'event' END,
            (ARRAY['hand_played', 'free_wheel_spin', 'hand_played', 'Store'])[i % 4 + 1],
            (ARRAY['{"parameter":"gametype","value":"Practice"}', '{"parameter":"win","value":2}',
                   '{"parameter":"gametype","value":"3 Minutes"}', '{"class":""}'])[i % 4 + 1]
        FROM generate_series(0, $1::INTEGER - 1) AS i
        )sql",
             PgParams().Int(kOlder));
    Figures expected;
    // In the order of the SQL arrays, by the remainder of i divided by 4. A number such as the
    // wheel's 2 goes into the sum and leaves the key empty, a mode goes into the key, and a screen
    // is filed under "screen" with its own name as the key.
    const std::tuple<const char*, const char*, std::int64_t> kinds[] = {{"hand_played", "Practice", 0},
                                                                        {"free_wheel_spin", "", 2},
                                                                        {"hand_played", "3 Minutes", 0},
                                                                        {"screen", "Store", 0}};
    for (int i = 0; i < kOlder; ++i) {
        const auto& [name, key, value] = kinds[i % 4];
        // The same rule for the day as in the SQL, the 20th plus the remainder by 3, so the
        // expected figures come from counting the rows and not from the console's own code.
        auto& figure = expected[{"2026-12-2" + std::to_string(i % 3), name, key}];
        figure.first += 1;
        figure.second += value;
    }

    // Two processes start at once: one migrates, both fold.
    Process one, two;
    // The thread writes two and this one writes one, so they share no variable. Both are read only
    // after the join.
    std::thread starting([&] { two = Start(); });
    one = Start();
    starting.join();
    ASSERT_TRUE(one.Console && two.Console);

    // Meanwhile players report through both, each batch in its own order.
    using Kind = AnalyticsItem::Kind;
    // One event with a text value, one with a number and one screen. None has a name and key that
    // the older events use, which lets the figures be separated at the end.
    const AnalyticsItem live[] = {{Kind::Event, "buy_clicked", "productid", std::string("standard_4.99"), "", ""},
                                  {Kind::Event, "free_refill", "coins", std::int64_t{5}, "", ""},
                                  {Kind::Screen, "Leaderboard", "", std::nullopt, "", ""}};
    constexpr int kThreads = 4, kBatches = 25;
    std::vector<std::thread> players;
    for (int t = 0; t < kThreads; ++t)
        players.emplace_back([&, t] {
            // Odd threads report through the second process and even ones through the first.
            BackendService& backend = t % 2 ? *two.Backend : *one.Backend;
            const auto login = Login(backend, "reporter-" + std::to_string(t));
            for (int b = 0; b < kBatches; ++b) {
                AnalyticsBatch batch;
                // Shifts the start, so thread 1 begins with items 1, 2, 0 and thread 2 with 2, 0,
                // 1. Batches that raise the same figures at the same time thus ask for them in
                // different orders, the situation in which row locks can deadlock. Each batch
                // still holds every item once.
                for (int k = 0; k < 3; ++k) batch.Items.push_back(live[(b + t + k) % 3]);
                EXPECT_TRUE(backend.RecordAnalytics(login.SessionTicket, batch).Ok());
            }
        });
    for (auto& thread : players) thread.join();

    ConsoleAnalytics a, b;
    // Waits up to about 20 seconds for the fold of the older events. The start date lies before
    // all the events, so no day is cut off.
    for (int i = 0; i < 1000; ++i) {
        a = one.Console->Analytics("2000-01-01");
        b = two.Console->Analytics("2000-01-01");
        if (a.EventsNotCounted == 0 && b.EventsNotCounted == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(a.EventsNotCounted, 0);
    // Both processes read the same tables, so their figures must agree whichever of them did the
    // folding.
    EXPECT_EQ(FiguresOf(a), FiguresOf(b));
    Figures older, newer;
    for (const auto& [key, figure] : FiguresOf(a)) {
        // Sorts the figures by the names and keys used in the older rows; what remains came from
        // the reporting threads.
        const bool stored =
            std::get<1>(key) == "free_wheel_spin" || std::get<1>(key) == "hand_played" || std::get<2>(key) == "Store";
        (stored ? older : newer)[key] = figure;
    }
    // A slice folded by both processes would make a count too high, and one left out would make it
    // too low.
    EXPECT_EQ(older, expected);
    // The new reports carry the time at which they arrived, and a run across midnight would spread
    // them over two days. Adding the days together keeps the result the same.
    std::map<std::pair<std::string, std::string>, std::pair<std::int64_t, std::int64_t>> byName;
    for (const auto& [key, figure] : newer) {
        auto& total = byName[{std::get<1>(key), std::get<2>(key)}];
        total.first += figure.first;
        total.second += figure.second;
    }
    // Four threads with 25 batches make 100 of each item, so the refills of 5 coins add up to 500.
    constexpr std::int64_t kEach = kThreads * kBatches;
    EXPECT_EQ(byName, (decltype(byName){{{"buy_clicked", "standard_4.99"}, {kEach, 0}},
                                        {{"free_refill", ""}, {kEach, 5 * kEach}},
                                        {{"screen", "Leaderboard"}, {kEach, 0}}}));
}

// Runs the parameterised tests once for each storage kind; those on the two-process fixture are
// plain tests and need no entry here.
INSTANTIATE_TEST_SUITE_P(Storages, ConsoleTest, ::testing::ValuesIn(StorageKinds()));

}  // namespace
