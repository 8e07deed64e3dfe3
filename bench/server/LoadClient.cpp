// vantorel-load: seeds players straight into a server's database, then loads
// running vantorel-server processes over HTTP as a game would (login, score post,
// around-player, top 10) and reports requests a second and p50/p99/max per kind.
// Every post answered OK can be written to a file and checked against the
// database afterwards. See docs/SERVER.md ("Figures").
//
//   vantorel-load seed --db sqlite:PATH|postgresql://... --players N
//   vantorel-load run --server URL[,URL...] --players N [options]
//   vantorel-load check --db ... --record FILE

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/server/LoadSeed.h"
#include "contract/Wire.h"
#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace route = server::route;

namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// Printed to stdout for --help and to stderr after a bad command line. The defaults quoted here
// are typed by hand and repeat the initial values in Options, so change both together.
constexpr const char* kUsage = R"(Usage:
  vantorel-load seed --db sqlite:PATH|postgresql://USER@HOST:PORT/DB --players N [--prefix P]
  vantorel-load run --server URL[,URL...] --players N [options]
  vantorel-load check --db sqlite:PATH|postgresql://... --record FILE

seed   writes N players (custom ids "load-player-00000001" onwards), each with a score
       on "Top scores", into a new SQLite file or an empty PostgreSQL database
       (the password from PGPASSWORD or PGPASSFILE).
run    logs in a sample of the players, then keeps --connections keep-alive
       connections busy for --seconds, spread over the servers, each connection
       with players of its own:
  --sample K        players logged in and used (default 20000)
  --connections C   connections in all (default 16)
  --seconds S       length of the load (default 20)
  --rate R          requests a second in all, sent on a fixed schedule; a request
                    late on its schedule counts from when it was due (default 0:
                    each connection sends its next request when the last is answered)
  --mix L,P,A,T     weights of login, score post, around-player, top 10 (default 5,20,40,35)
  --posts game|rising
                    game: scores around 20000 +- 6000 (default); rising: every
                    post a new best, so a lost write shows in the check
  --record FILE     write "player value" for every post answered 200
  --timeline        a line a second: answered, errors, no answer, slowest
  --seed N          random seed (default 1)
  --strict          exit status 1 when any request was not answered 2xx
check  reads the record and checks every player's stored score is at least each
       value that was answered OK; exit status 1 when one is not.
)";

// The values index Options::Mix, Connection::mTallies and kKindNames, and their order is the order
// of the four --mix weights. KindCount has to stay last: it sizes those arrays, and Run uses it as
// the index of the extra "all" row.
enum Kind { Login, Post, Around, Top, KindCount };
const char* const kKindNames[] = {"login", "post", "around", "top"};

struct Options {
    std::string Command;
    std::string Db;
    std::vector<std::string> Servers;
    std::int64_t Players = 0;
    std::string Prefix = "load-player-";
    int Sample = 20000;
    int Connections = 16;
    double Seconds = 20;
    double Rate = 0;
    // Relative weights by Kind, which need not add up to 100: 1,1,2,0 sends a quarter logins, a
    // quarter posts, half around-player and no top 10.
    std::array<double, KindCount> Mix = {5, 20, 40, 35};
    bool Rising = false;
    std::string Record;
    bool Timeline = false;
    bool Strict = false;
    // Feeds both the choice of sampled players in Run and the random generator of each Connection.
    unsigned Seed = 1;
};

// Ends the process with status 2, which keeps a bad command line apart from the 1 of a failed run
// or check. Being noreturn, it lets callers such as OpenStorage end on it without a return value.
[[noreturn]] void Usage(const std::string& problem) {
    std::cerr << "vantorel-load: " << problem << "\n\n" << kUsage;
    std::exit(2);
}

// Accepts the text only if from_chars consumes all of it: "12x" stops at the x, and an empty or
// out-of-range text sets an error, so each ends in Usage. A minus sign passes for signed types;
// the commands do their own range checks.
template <class T>
T Number(const std::string& flag, const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) Usage(flag + " takes a number");
    return value;
}

// Empty parts are dropped, so "a,,b," gives a and b. For --mix this means "5,,40,35" counts as
// three weights and is refused.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Checks only the form of the options. Which of them a command needs is checked in Seed, Run and
// Check, and when a flag is repeated the last one wins, because each simply overwrites its field.
Options Parse(int argc, char** argv) {
    Options o;
    if (argc < 2) Usage("which command?");
    o.Command = argv[1];
    if (o.Command == "--help" || o.Command == "-h") {
        std::cout << kUsage;
        std::exit(0);
    }
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        // The flags without a value must be handled before the lines below, which take the next
        // argument as the value of whatever flag comes here.
        if (flag == "--timeline" || flag == "--strict") {
            (flag == "--timeline" ? o.Timeline : o.Strict) = true;
            continue;
        }
        if (i + 1 >= argc) Usage(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--db")
            o.Db = value;
        else if (flag == "--server")
            o.Servers = Split(value, ',');
        else if (flag == "--players")
            o.Players = Number<std::int64_t>(flag, value);
        else if (flag == "--prefix")
            o.Prefix = value;
        else if (flag == "--sample")
            o.Sample = Number<int>(flag, value);
        else if (flag == "--connections")
            o.Connections = Number<int>(flag, value);
        else if (flag == "--seconds")
            o.Seconds = Number<double>(flag, value);
        else if (flag == "--rate")
            o.Rate = Number<double>(flag, value);
        else if (flag == "--seed")
            o.Seed = Number<unsigned>(flag, value);
        else if (flag == "--record")
            o.Record = value;
        else if (flag == "--posts") {
            if (value != "game" && value != "rising") Usage("--posts takes game or rising");
            o.Rising = value == "rising";
        } else if (flag == "--mix") {
            const auto parts = Split(value, ',');
            if (parts.size() != KindCount) Usage("--mix takes four weights: login,post,around,top");
            for (int k = 0; k < KindCount; ++k) o.Mix[k] = Number<double>(flag, parts[static_cast<std::size_t>(k)]);
        } else
            Usage("unknown option " + flag);
    }
    return o;
}

// The prefix before the colon picks the backend. For SQLite substr(7) cuts off "sqlite:", so
// "sqlite:/tmp/a.db" opens "/tmp/a.db"; a PostgreSQL URL is passed on whole.
std::unique_ptr<server::Storage> OpenStorage(const std::string& db) {
    if (db.starts_with("sqlite:"))
        return std::make_unique<server::SqliteStorage>(server::SqliteOptions{db.substr(7), 2, false});
    if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
        return std::make_unique<server::PostgresStorage>(server::PostgresOptions{db, "", 2, "vantorel-load"});
    Usage("--db takes sqlite:PATH or postgresql://...");
}

// The prefix and player count used here have to be given to a later run as well, since DoLogin
// rebuilds each custom id from the prefix and an index between 1 and --players.
int Seed(const Options& o) {
    if (o.Players <= 0) Usage("seed needs --players");
    const auto started = Clock::now();
    if (o.Db.starts_with("sqlite:"))
        bench::SeedSqlite(o.Db.substr(7), o.Players, o.Prefix);
    else if (o.Db.starts_with("postgresql://") || o.Db.starts_with("postgres://"))
        bench::SeedPostgres(o.Db, o.Players, o.Prefix);
    else
        Usage("--db takes sqlite:PATH or postgresql://...");
    std::printf("seeded %lld players in %.1f s\n", static_cast<long long>(o.Players),
                std::chrono::duration<double>(Clock::now() - started).count());
    return 0;
}

// ---- run ----

struct Player {
    // Between 1 and --players. The custom id at login is derived from it, and it is the player
    // number written to the record file, from which Check derives the stored player's id.
    std::int64_t Index = 0;
    // Empty until the first successful login; a later login in the load replaces it.
    std::string Ticket;
};

// Results for one Kind. Each Connection fills its own set without locking, and Run merges them
// once the load threads have been joined.
struct Tally {
    std::vector<float> Ms;     // answered 2xx
    std::int64_t Refused = 0;  // answered 4xx
    std::int64_t Failed = 0;   // answered 5xx
    std::int64_t Unanswered = 0;
    double SlowestError = 0;               // ms, of answers that were not 2xx and of no answer
    std::map<int, std::int64_t> Statuses;  // not 2xx
};

// Per-second figures for --timeline.
struct Second {
    // Atomic because all connection threads add to the same slot while the timeline thread may be
    // reading it.
    std::atomic<std::int64_t> Ok{0}, Errors{0}, Unanswered{0};
    std::atomic<int> SlowestUs{0};
};

// State common to all connections of one run. Start, End and Seconds are written before the load
// threads start and only read by them, so they need no lock; the members that change under load
// are atomic or covered by RecordMutex.
struct Shared {
    const Options& O;
    Clock::time_point Start;
    Clock::time_point End;
    std::vector<std::unique_ptr<Second>> Seconds;
    // One counter for all connections: each rising post takes the next value, so no two posts
    // carry the same score and a player's later post is higher than the earlier one.
    std::atomic<std::int32_t> Rising{1'000'000};
    // Held for a whole record line, so that lines from different connections do not mix.
    std::mutex RecordMutex;
    std::ofstream Record;
    std::atomic<int> LoginFailures{0};
};

// Expects ascending input and returns a measured value, without interpolating. For 10 values and q
// = 0.5 the position is 4.5, which lround takes to index 5, the sixth value. No values give 0.
double Percentile(const std::vector<float>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[static_cast<std::size_t>(std::lround(q * static_cast<double>(sorted.size() - 1)))];
}

// One simulated client with its own HTTP connection, random generator, players and tallies. Only
// one thread uses it at a time, first for LogInAll and then for Load, so its members need no
// locks. Every request passes through Answered, which turns the result into a status, 0 standing
// for no answer.
class Connection {
public:
    Connection(Shared& shared, int id, std::vector<Player> players)
        : mShared(shared),
          mId(id),
          mPlayers(std::move(players)),
          mRng(shared.O.Seed * 7919u + static_cast<unsigned>(id)) {
        // Spreads the connections over the servers in turn: with 3 servers, connection 4 starts on
        // server 1.
        mTarget = static_cast<std::size_t>(id) % shared.O.Servers.size();
        Connect();
    }

    // Logs every player in (not timed); false when one cannot log in.
    bool LogInAll() {
        // Each player gets up to three attempts. An attempt without an answer also moves the
        // connection to the next server, so the retry goes there. These logins count in mPerServer
        // but not in mTallies.
        for (auto& player : mPlayers) {
            int status = 0;
            for (int attempt = 0; attempt < 3 && status != 200; ++attempt) status = DoLogin(player);
            if (status != 200) return false;
        }
        return true;
    }

    // Sends requests until End, one at a time. With a rate, each connection follows its own
    // schedule; without one, the next request leaves as soon as the last is answered.
    void Load() {
        const Options& o = mShared.O;
        std::discrete_distribution<int> kinds(o.Mix.begin(), o.Mix.end());
        std::uniform_int_distribution<std::size_t> pick(0, mPlayers.size() - 1);
        // Each connection carries an equal share of the total rate: 16 connections at 800 requests
        // a second give 16 / 800 s, one request every 20 ms per connection.
        const auto interval =
            o.Rate > 0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.Connections / o.Rate))
                : Clock::duration::zero();
        // Spread the connections' schedules over one interval.
        Clock::time_point due = mShared.Start + interval * mId / std::max(1, o.Connections);
        while (true) {
            if (o.Rate > 0) {
                // The schedule advances by a fixed step, whatever the last request took. When due
                // is already past, sleep_until returns at once, so a late connection sends its
                // overdue requests back to back until it has caught up.
                due += interval;
                std::this_thread::sleep_until(due);
            }
            // With a rate, time runs from the due moment, so waiting behind a slow answer is
            // counted: due at 100 ms, really sent at 130 and answered at 140 gives 40 ms, not 10.
            const auto sent = o.Rate > 0 ? due : Clock::now();
            // With a rate this compares the due time, not the clock, so overdue requests from
            // before End are still sent after it and the run can last longer than --seconds.
            if (sent >= mShared.End) break;
            const Kind kind = static_cast<Kind>(kinds(mRng));
            Player& player = mPlayers[pick(mRng)];
            int status = 0;
            std::int32_t posted = 0;
            switch (kind) {
                case Login: status = DoLogin(player); break;
                case Post: std::tie(status, posted) = DoPost(player); break;
                case Around:
                    status = Get(route::LeaderboardAroundMe.With(bench::kSeedBoard) + "?count=10", player.Ticket);
                    break;
                case Top: status = Get(route::Leaderboard.With(bench::kSeedBoard) + "?start=0&count=10", player.Ticket); break;
                default: break;
            }
            const auto done = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(done - sent).count();
            Count(kind, status, ms, done);
            // Written only once the 200 has arrived, so the file holds just the values the server
            // confirmed. A post without an answer may or may not be stored; Check makes no claim
            // about it.
            if (kind == Post && status == 200 && mShared.Record.is_open()) {
                std::lock_guard lock(mShared.RecordMutex);
                mShared.Record << player.Index << ' ' << posted << '\n';
            }
        }
    }

    const std::array<Tally, KindCount>& Tallies() const { return mTallies; }
    const std::vector<std::int64_t>& PerServer() const { return mPerServer; }

private:
    // Also used to start afresh after a missing answer: replacing the client drops the old
    // connection. The timeouts bound how long one dead server can hold up this connection's loop,
    // 3 s to connect and 15 s for each read or write.
    void Connect() {
        mClient = std::make_unique<httplib::Client>(mShared.O.Servers[mTarget]);
        mClient->set_keep_alive(true);
        mClient->set_tcp_nodelay(true);
        mClient->set_connection_timeout(3, 0);
        mClient->set_read_timeout(15, 0);
        mClient->set_write_timeout(15, 0);
    }

    // No answer: the next request goes to the next server, as a proxy in front would send it.
    int Unanswered() {
        // Wraps around after the last server; with a single server it stays on that one and only
        // renews the client. The 0 returned is what Count recognises as unanswered.
        mTarget = (mTarget + 1) % mShared.O.Servers.size();
        Connect();
        return 0;
    }

    httplib::Headers Auth(const std::string& ticket) { return {{"Authorization", "Bearer " + ticket}}; }

    int Answered(const httplib::Result& result) {
        if (!result) return Unanswered();
        // Sized at the first answer, so it stays empty for a connection that never gets one; Run
        // therefore loops over its actual size.
        if (mPerServer.size() < mShared.O.Servers.size()) mPerServer.resize(mShared.O.Servers.size());
        // Credits the server that answered. mTarget still names it here, because only Unanswered
        // moves it on.
        ++mPerServer[mTarget];
        return result->status;
    }

    // The same code serves the untimed logins before the load and the timed ones within it; both
    // store the new ticket for the player's later requests.
    int DoLogin(Player& player) {
        const Json body = {{"title_id", "vantorel-local"},
                           {"custom_id", bench::SeededCustomId(mShared.O.Prefix, player.Index)},
                           {"create_account", false}};
        auto result = mClient->Post(route::Login, body.dump(), "application/json");
        const int status = Answered(result);
        if (status == 200) {
            // With false as the last argument, malformed JSON gives a discarded value instead of
            // an exception. is_object() is then false and the player keeps the previous ticket.
            const Json answer = Json::parse(result->body, nullptr, false);
            if (answer.is_object() && answer.contains("session_ticket"))
                player.Ticket = answer["session_ticket"].get<std::string>();
        }
        return status;
    }

    // Returns the score along with the status, since it is drawn here and Load needs it for the
    // record.
    std::pair<int, std::int32_t> DoPost(Player& player) {
        std::int32_t value = 0;
        if (mShared.O.Rising) {
            value = ++mShared.Rising;
        } else {
            // Draws below zero become 0 and fractions are cut off: -250.3 is posted as 0, 20123.9
            // as 20123. Check relies on posted scores never being negative.
            std::normal_distribution<double> score(20000, 6000);
            value = static_cast<std::int32_t>(std::max(0.0, score(mRng)));
        }
        // Json::array keeps the single entry inside a list, giving {"statistics": [{"name": ...,
        // "value": 20123}]}.
        const Json body = {{"statistics", Json::array({{{"name", bench::kSeedBoard}, {"value", value}}})}};
        auto result = mClient->Post(route::MyStatistics, Auth(player.Ticket), body.dump(), "application/json");
        return {Answered(result), value};
    }

    int Get(const std::string& path, const std::string& ticket) { return Answered(mClient->Get(path, Auth(ticket))); }

    // Times of 2xx answers go to Ms, from which the percentiles come. All others only raise
    // SlowestError, so quick refusals do not pull the percentiles down. A 429 adds to Refused and
    // to Statuses[429]; status 0 adds to Unanswered alone.
    void Count(Kind kind, int status, double ms, Clock::time_point done) {
        Tally& t = mTallies[kind];
        const bool ok = status >= 200 && status < 300;
        if (ok) {
            t.Ms.push_back(static_cast<float>(ms));
        } else {
            if (status == 0)
                ++t.Unanswered;
            else if (status >= 500)
                ++t.Failed;
            else
                ++t.Refused;
            if (status != 0) ++t.Statuses[status];
            t.SlowestError = std::max(t.SlowestError, ms);
        }
        // Filed under the second in which the answer came, not the one it was sent in: done 2.4 s
        // after Start goes to slot 2, printed as second 3. Answers beyond the last slot are
        // missing from the timeline but stay in the tallies.
        const auto second = static_cast<std::size_t>(std::chrono::duration<double>(done - mShared.Start).count());
        if (second < mShared.Seconds.size()) {
            Second& s = *mShared.Seconds[second];
            (ok ? s.Ok : status == 0 ? s.Unanswered : s.Errors)++;
            // The cap of 2e9 microseconds lies below the largest 32-bit int, so the cast cannot
            // overflow.
            const int us = static_cast<int>(std::min(ms * 1000, 2e9));
            // Raises the maximum without a lock. A failed exchange loads the current value into
            // seen, and the loop ends when this time is stored or another thread has stored one at
            // least as large.
            for (int seen = s.SlowestUs.load(); us > seen && !s.SlowestUs.compare_exchange_weak(seen, us);) {}
        }
    }

    Shared& mShared;
    int mId;
    std::vector<Player> mPlayers;
    std::mt19937 mRng;
    // Index into Options::Servers of the server that gets the next request.
    std::size_t mTarget = 0;
    std::unique_ptr<httplib::Client> mClient;
    std::array<Tally, KindCount> mTallies;
    std::vector<std::int64_t> mPerServer;
};

// Samples the players, deals them out, logs them all in, runs the load and prints the merged
// figures. Logins finish before Start is taken, so they affect neither the schedule nor the
// elapsed time.
int Run(const Options& o) {
    if (o.Servers.empty()) Usage("run needs --server");
    if (o.Players <= 0) Usage("run needs --players (as seeded)");
    // With fewer sampled players than connections, the deal below would leave some connections
    // with nobody to act for.
    if (o.Connections < 1 || o.Sample < o.Connections) Usage("--sample must be at least --connections (and >= 1)");
    if (o.Seconds <= 0) Usage("--seconds must be above 0");

    // A sample of distinct players, dealt out to the connections.
    std::mt19937_64 rng(o.Seed);
    std::uniform_int_distribution<std::int64_t> any(1, o.Players);
    // A set, so a player drawn twice counts once. The target is the smaller of --sample and
    // --players: 20000 out of 500 players stops at 500 and uses them all.
    std::set<std::int64_t> chosen;
    while (static_cast<int>(chosen.size()) < std::min<std::int64_t>(o.Sample, o.Players)) chosen.insert(any(rng));
    std::vector<std::vector<Player>> dealt(static_cast<std::size_t>(o.Connections));
    std::vector<std::int64_t> sample(chosen.begin(), chosen.end());
    // The set hands its players over in ascending order; shuffling gives each connection a random
    // mix of indexes, repeatable with the same --seed on the same build.
    std::shuffle(sample.begin(), sample.end(), rng);
    // Dealt like cards: 20000 players on 16 connections make 1250 each. No player is on two
    // connections, so a Ticket is only touched by one thread.
    for (std::size_t i = 0; i < sample.size(); ++i) dealt[i % dealt.size()].push_back(Player{sample[i], {}});

    Shared shared{o, {}, {}, {}, {}, {}, {}, {}};
    if (!o.Record.empty()) {
        // Appends, so several runs can share one record file; Check then takes each player's
        // highest value over all of them.
        shared.Record.open(o.Record, std::ios::app);
        if (!shared.Record) Usage("cannot write " + o.Record);
    }
    std::vector<std::unique_ptr<Connection>> connections;
    for (int c = 0; c < o.Connections; ++c)
        connections.push_back(std::make_unique<Connection>(shared, c, std::move(dealt[static_cast<std::size_t>(c)])));

    const auto loginStart = Clock::now();
    {
        std::vector<std::thread> threads;
        // One thread per connection. c refers to the element in the connections vector, which is
        // left unchanged while the threads run, so the captured reference stays valid until the
        // joins.
        for (auto& c : connections)
            threads.emplace_back([&shared, &c] {
                // Counts connections, not players, as LogInAll stops at the first player who
                // cannot log in.
                if (!c->LogInAll()) ++shared.LoginFailures;
            });
        for (auto& t : threads) t.join();
    }
    if (shared.LoginFailures > 0) {
        std::fprintf(stderr, "vantorel-load: players of %d connection(s) could not log in (seeded? rate limits?)\n",
                     shared.LoginFailures.load());
        return 1;
    }
    std::printf("logged in %zu players in %.1f s\n", sample.size(),
                std::chrono::duration<double>(Clock::now() - loginStart).count());

    // One slot per second, rounded up, plus two for late answers: 20 s makes 22 slots, 2.5 s makes
    // 5. All are created before the threads start, because Count and the timeline read the vector
    // without a lock.
    for (int s = 0; s < static_cast<int>(std::ceil(o.Seconds)) + 2; ++s)
        shared.Seconds.push_back(std::make_unique<Second>());
    shared.Start = Clock::now();
    shared.End = shared.Start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.Seconds));
    std::atomic<bool> loading{true};
    std::thread timeline;
    if (o.Timeline)
        timeline = std::thread([&] {
            for (std::size_t s = 0; loading && s < shared.Seconds.size(); ++s) {
                // Waits for the end of the second before printing it, so slot 0 is printed one
                // second after Start.
                std::this_thread::sleep_until(shared.Start + std::chrono::seconds(s + 1));
                const Second& sec = *shared.Seconds[s];
                std::printf("  second %3zu: %7lld ok %6lld errors %6lld no answer, slowest %.1f ms\n", s + 1,
                            static_cast<long long>(sec.Ok.load()), static_cast<long long>(sec.Errors.load()),
                            static_cast<long long>(sec.Unanswered.load()), sec.SlowestUs.load() / 1000.0);
                // Makes each line show at once, even when the output goes to a pipe or file.
                std::fflush(stdout);
            }
        });
    {
        std::vector<std::thread> threads;
        for (auto& c : connections) threads.emplace_back([&c] { c->Load(); });
        for (auto& t : threads) t.join();
    }
    // Taken after the last join, so it includes requests that ran past End. The ok/s column
    // divides by this real time and not by --seconds.
    const double elapsed = std::chrono::duration<double>(Clock::now() - shared.Start).count();
    // Has to come before the join: the timeline thread then leaves after its current sleep, within
    // about a second, instead of going through all the remaining slots.
    loading = false;
    if (timeline.joinable()) timeline.join();

    std::array<Tally, KindCount + 1> all;  // the last: every kind
    std::vector<std::int64_t> perServer(o.Servers.size());
    for (const auto& c : connections) {
        // Adds every tally twice, to the row of its kind and to the last row, which holds the
        // total over all kinds.
        for (int k = 0; k < KindCount; ++k)
            for (Tally* into : {&all[static_cast<std::size_t>(k)], &all[KindCount]}) {
                const Tally& from = c->Tallies()[static_cast<std::size_t>(k)];
                into->Ms.insert(into->Ms.end(), from.Ms.begin(), from.Ms.end());
                into->Refused += from.Refused;
                into->Failed += from.Failed;
                into->Unanswered += from.Unanswered;
                into->SlowestError = std::max(into->SlowestError, from.SlowestError);
                for (const auto& [status, n] : from.Statuses) into->Statuses[status] += n;
            }
        for (std::size_t s = 0; s < c->PerServer().size(); ++s) perServer[s] += c->PerServer()[s];
    }
    // The string built for the rate is a temporary that lives until the end of this whole printf
    // statement, so its c_str() stays valid for the call.
    std::printf("%d connections, %.1f s%s, posts %s, mix login/post/around/top %g/%g/%g/%g\n", o.Connections, elapsed,
                o.Rate > 0 ? (", scheduled at " + std::to_string(static_cast<long>(o.Rate)) + "/s").c_str() : "",
                o.Rising ? "rising" : "game", o.Mix[0], o.Mix[1], o.Mix[2], o.Mix[3]);
    std::printf("%-7s %9s %9s %8s %8s %8s %8s %s\n", "kind", "answered", "ok/s", "p50 ms", "p99 ms", "max ms",
                "max/p99", "not ok");
    // Runs up to and including KindCount, the "all" row. The sort is needed by Percentile and by
    // back(), since the times were merged connection by connection.
    for (int k = 0; k <= KindCount; ++k) {
        Tally& t = all[static_cast<std::size_t>(k)];
        std::sort(t.Ms.begin(), t.Ms.end());
        const double p99 = Percentile(t.Ms, 0.99);
        const double max = t.Ms.empty() ? 0 : t.Ms.back();
        // Collects the "not ok" column, for example "3x429 1 unanswered (slowest 15003 ms)"; it
        // stays empty when every request of the kind got a 2xx.
        std::string bad;
        for (const auto& [status, n] : t.Statuses) bad += std::to_string(n) + "x" + std::to_string(status) + " ";
        if (t.Unanswered) bad += std::to_string(t.Unanswered) + " unanswered ";
        if (!bad.empty()) bad += "(slowest " + std::to_string(static_cast<int>(t.SlowestError)) + " ms)";
        // "answered" counts every answer, refusals and server errors included, but not requests
        // without one; "ok/s" counts only 2xx.
        std::printf("%-7s %9zu %9.0f %8.2f %8.2f %8.1f %8.1f %s\n", k == KindCount ? "all" : kKindNames[k],
                    t.Ms.size() + static_cast<std::size_t>(t.Refused + t.Failed),
                    static_cast<double>(t.Ms.size()) / elapsed, Percentile(t.Ms, 0.5), p99, max,
                    p99 > 0 ? max / p99 : 0.0, bad.c_str());
    }
    if (o.Servers.size() > 1)
        for (std::size_t s = 0; s < o.Servers.size(); ++s)
            std::printf("answered by %s: %lld\n", o.Servers[s].c_str(), static_cast<long long>(perServer[s]));
    const Tally& total = all[KindCount];
    // Without --strict the status is 0 even when requests failed; the table is then the only sign
    // of it.
    return o.Strict && (total.Refused + total.Failed + total.Unanswered > 0) ? 1 : 0;
}

// ---- check ----

int Check(const Options& o) {
    if (o.Db.empty() || o.Record.empty()) Usage("check needs --db and --record");
    std::ifstream in(o.Record);
    if (!in) Usage("cannot read " + o.Record);
    // Highest confirmed score per player. Comparing only this one is enough: if the database holds
    // at least the highest, it is no lower than the others either.
    std::unordered_map<std::int64_t, std::int32_t> best;
    std::int64_t posts = 0;
    for (std::int64_t player = 0, value = 0; in >> player >> value; ++posts) {
        // try_emplace inserts the first value seen or finds the entry already there, and the max
        // below keeps the larger: 18500, 20100, 19000 leaves 20100.
        auto& b = best.try_emplace(player, static_cast<std::int32_t>(value)).first->second;
        b = std::max(b, static_cast<std::int32_t>(value));
    }
    // An empty record counts as a failure, so a load that got no post through cannot pass as a
    // successful check.
    if (posts == 0) {
        std::printf("no posts answered OK in %s\n", o.Record.c_str());
        return 1;
    }
    auto storage = OpenStorage(o.Db);
    std::int64_t lost = 0;
    for (const auto& [player, value] : best) {
        const auto record = storage->FindPlayer(bench::SeededPlayerId(player));
        // Below any score DoPost sends, so a player or statistic that is not found counts as lost.
        std::int32_t stored = -1;
        if (record)
            for (const auto& s : storage->GetStatistics(record->Row, {bench::kSeedBoard})) stored = s.Value;
        // A higher stored score is fine: it can come from the seeding or from a post whose answer
        // never arrived.
        if (stored < value) {
            // Prints the first ten only, but the increment sits in the condition, so lost still
            // counts every affected player.
            if (++lost <= 10)
                std::printf("LOST: player %lld was answered OK for %d, the database holds %d\n",
                            static_cast<long long>(player), value, stored);
        }
    }
    std::printf("checked %zu players, %lld posts answered OK: %s\n", best.size(), static_cast<long long>(posts),
                lost == 0 ? "every one is kept" : (std::to_string(lost) + " players lost a write").c_str());
    return lost == 0 ? 0 : 1;
}

}  // namespace

// Errors thrown by storage or by a command's own code end here as one line on stderr and status 1.
// An unknown command falls through to Usage and ends with 2.
int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    try {
        if (o.Command == "seed") return Seed(o);
        if (o.Command == "run") return Run(o);
        if (o.Command == "check") return Check(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel-load: %s\n", e.what());
        return 1;
    }
    Usage("unknown command " + o.Command);
}
