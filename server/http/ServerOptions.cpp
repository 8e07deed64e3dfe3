/*
 * Turns the command line, a JSON settings file and defaults into one checked ServerOptions.
 * ParseServerOptions parses the flags as texts, applies the file with ApplyFile, lays the given
 * flags over it, and then runs the checks that hold for both sources and reads the key and token
 * files. SetListen, SetInt and SetRate serve file and flags alike, so a value has the same range
 * in both. Sources records where each key's value came from, for SettingSources to list, and
 * SettingsNeedingRestart compares two results.
 */
#include "server/http/ServerOptions.h"

#include <sys/stat.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "cmdline/CommandLine.h"
#include "contract/TextRules.h"
#include "server/NameLikeness.h"

namespace server::http {
namespace {

using Json = nlohmann::json;

// Nullopt means the file could not be opened; an empty file gives an empty text.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ServiceError Bad(const std::string& message) { return Fail(ErrorCode::InvalidRequest, message); }

std::optional<ServiceError> SetListen(ServerOptions& o, const std::string& value) {
    // The last colon splits, since an IPv6 host has colons of its own: [::1]:8080 gives [::1] and
    // 8080, and the brackets are then dropped to leave ::1. A colon in first place means no host
    // and is refused.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return Bad("--listen takes HOST:PORT, e.g. 127.0.0.1:8080");
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = -1;
    const std::string portText = value.substr(colon + 1);
    // The number must reach the end of the text, so 80x is refused; for an empty port from_chars
    // itself reports an error.
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535)
        return Bad("--listen takes a port from 0 to 65535");
    // Both are stored only now, so a refused value leaves the options as they were.
    o.Api.Host = host;
    o.Api.Port = port;
    return std::nullopt;
}

// Gives target a value only when the entire text is a number in range. from_chars takes no leading
// blank or plus sign and reports a number too large for an int, so 12x, +5 and 5000000000 are all
// refused. flag is just the name shown in the message, which lets the file's keys use this too.
std::optional<ServiceError> SetInt(int& target, const std::string& flag, const std::string& value, int low, int high) {
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc() || end != value.data() + value.size() || n < low || n > high)
        return Bad(flag + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    target = n;
    return std::nullopt;
}

// A per-second request limit; its burst keeps the default's ratio. 0 turns it off.
std::optional<ServiceError> SetRate(double& perSecond, double& burst, double burstRatio, const std::string& flag,
                                    const std::string& value) {
    // Goes through a local int, as the targets are doubles and must stay unchanged on a problem.
    // With a ratio of 4, 50 a second gives a burst of 200; 0 gives 0 for both.
    int n = 0;
    if (auto problem = SetInt(n, flag, value, 0, 10'000'000)) return problem;
    perSecond = n;
    burst = n * burstRatio;
    return std::nullopt;
}

// The default bursts: 4 seconds' worth per address, 3 per player.
constexpr double kAddressBurstRatio = 4;
constexpr double kPlayerBurstRatio = 3;

// Every key of the settings file, in the order of the start-up log. A misspelt
// key would otherwise leave its setting at the default unseen (a second host
// serving another title, a proxy not trusted).
constexpr const char* kSettingKeys[] = {
    "listen",     "db",       "db_timeout_ms",        "tls_cert",       "tls_key",
    "allow_plain_http", "operator_token_file", "web_root", "receipt_key", "title_id", "package_name",
    "products",   "statistics", "timed_boards", "trusted_proxies",    "threads",        "io_threads",
    "max_connections", "max_connections_per_address", "keep_alive_seconds", "server_names",
    "analytics_retention_days", "session_idle_minutes",
    "max_body_bytes", "sync_every_commit", "rate_limit_address", "rate_limit_player", "log_level",
    "metrics_addresses"};

// Lays the file's values over what o holds. On a problem some settings may already be changed, so
// the caller must drop o, as ParseServerOptions does.
std::optional<ServiceError> ApplyFile(ServerOptions& o, const std::string& path) {
    const auto text = ReadWholeFile(path);
    if (!text) return Bad("Cannot read the settings file " + path);
    // The false asks for a discarded value on bad JSON, where parse would otherwise throw, so bad
    // syntax and a wrong top-level type end in the same message.
    const Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Bad("The settings file " + path + " is not a JSON object");

    for (const auto& [key, value] : doc.items())
        if (std::find(std::begin(kSettingKeys), std::end(kSettingKeys), key) == std::end(kSettingKeys))
            return Bad("Settings: unknown key \"" + key + "\" in " + path);
    // These helpers leave the target alone when the key is absent, which keeps the default. The
    // contains test must come first: doc is const, and [] on a const object must not be used for a
    // missing key.
    auto text_of = [&](const char* key, std::string& target) -> std::optional<ServiceError> {
        if (!doc.contains(key)) return std::nullopt;
        if (!doc[key].is_string()) return Bad(std::string("Settings: \"") + key + "\" must be a text");
        target = doc[key].get<std::string>();
        return std::nullopt;
    };
    auto int_of = [&](const char* key, int& target, int low, int high) -> std::optional<ServiceError> {
        if (!doc.contains(key)) return std::nullopt;
        if (!doc[key].is_number_integer()) return Bad(std::string("Settings: \"") + key + "\" must be a number");
        // Sent through text so that SetInt applies its range: 5000000000 is refused there and not
        // cut down to an int.
        return SetInt(target, std::string("Settings: \"") + key + "\"", std::to_string(doc[key].get<long long>()), low,
                      high);
    };
    auto list_of = [&](const char* key, std::vector<std::string>& target) -> std::optional<ServiceError> {
        if (!doc.contains(key)) return std::nullopt;
        if (!doc[key].is_array()) return Bad(std::string("Settings: \"") + key + "\" must be a list of texts");
        // A list in the file replaces the entries already there, and an empty one leaves none.
        target.clear();
        for (const auto& item : doc[key]) {
            if (!item.is_string()) return Bad(std::string("Settings: \"") + key + "\" must be a list of texts");
            target.push_back(item.get<std::string>());
        }
        return std::nullopt;
    };
    std::string listen;
    // Both locals start from the present settings, so that an absent key carries the default
    // through to the end, where they are stored back. The idle time is handled in whole minutes,
    // and the body limit as an int, which its highest value of 16777216 fits.
    int idleMinutes = static_cast<int>(o.Backend.SessionIdleTimeout.count() / 60);
    int maxBody = static_cast<int>(o.Api.MaxBodyBytes);
    // Every call in the braces runs, in the order written, before the loop looks at the first
    // result. So a bad value does not stop later ones from being stored, and the first problem in
    // this order, not in the file's, is the one returned.
    for (auto problem :
         {text_of("listen", listen), text_of("db", o.Database), text_of("receipt_key", o.ReceiptKeyFile),
          text_of("tls_cert", o.Api.TlsCertFile), text_of("tls_key", o.Api.TlsKeyFile),
          text_of("operator_token_file", o.OperatorTokenFile), text_of("web_root", o.WebRoot),
          text_of("title_id", o.Backend.TitleId), text_of("log_level", o.LogLevel),
          text_of("package_name", o.Backend.PackageName), list_of("products", o.Backend.ProductIds),
          list_of("statistics", o.Backend.Statistics), list_of("trusted_proxies", o.Api.TrustedProxies),
          list_of("metrics_addresses", o.Api.MetricsAddresses),
          int_of("threads", o.Api.Threads, 2, 256), int_of("io_threads", o.Api.IoThreads, 1, 64),
          int_of("max_connections", o.Api.MaxConnections, 1, 1000000),
          int_of("max_connections_per_address", o.Api.MaxConnectionsPerAddress, 1, 1000000),
          int_of("keep_alive_seconds", o.Api.KeepAliveSeconds, 1, 3600),
          int_of("analytics_retention_days", o.AnalyticsRetentionDays, 0, 100000), list_of("server_names", o.Api.ServerNames),
          int_of("session_idle_minutes", idleMinutes, 1, 60 * 24 * 365),
          int_of("max_body_bytes", maxBody, 1024, 16 * 1024 * 1024),
          int_of("db_timeout_ms", o.DatabaseTimeoutMs, 100, 600000)})
        if (problem) return problem;
    if (doc.contains("allow_plain_http")) {
        if (!doc["allow_plain_http"].is_boolean()) return Bad("Settings: \"allow_plain_http\" must be true or false");
        o.Api.AllowPlainHttp = doc["allow_plain_http"].get<bool>();
    }
    if (doc.contains("sync_every_commit")) {
        if (!doc["sync_every_commit"].is_boolean()) return Bad("Settings: \"sync_every_commit\" must be true or false");
        o.Backend.SyncEveryCommit = doc["sync_every_commit"].get<bool>();
    }
    // The tuples hold pointers, so one loop body sets the address pair and the player pair. A rate
    // of 20 gives a player a burst of 60 and an address one of 80.
    for (auto [key, perSecond, burst, ratio] :
         {std::tuple{"rate_limit_address", &o.Api.AddressPerSecond, &o.Api.AddressBurst, kAddressBurstRatio},
          std::tuple{"rate_limit_player", &o.Api.PlayerPerSecond, &o.Api.PlayerBurst, kPlayerBurstRatio}}) {
        if (!doc.contains(key)) continue;
        if (!doc[key].is_number_integer()) return Bad(std::string("Settings: \"") + key + "\" must be a number");
        if (auto problem = SetRate(*perSecond, *burst, ratio, std::string("Settings: \"") + key + "\"",
                                   std::to_string(doc[key].get<long long>())))
            return problem;
    }
    if (doc.contains("timed_boards")) {
        // {"board": seconds of play}: those boards take checked records of timed games only.
        const auto& boards = doc["timed_boards"];
        if (!boards.is_object()) return Bad("Settings: \"timed_boards\" must map each board to its seconds of play");
        // The file's map takes the place of the one already there; boards it does not name are
        // gone.
        o.Backend.TimedBoards.clear();
        for (const auto& [board, seconds] : boards.items()) {
            if (!seconds.is_number_integer() || seconds.get<long long>() < 10 || seconds.get<long long>() > 86400)
                return Bad("Settings: \"timed_boards\" must give each board 10 to 86400 seconds of play");
            o.Backend.TimedBoards[board] = seconds.get<int>();
        }
    }
    // An empty listen counts as not given and keeps the host and port.
    if (!listen.empty())
        if (auto problem = SetListen(o, listen)) return problem;
    o.Backend.SessionIdleTimeout = std::chrono::minutes(idleMinutes);
    o.Api.MaxBodyBytes = static_cast<std::size_t>(maxBody);
    // Reached only when nothing above returned a problem; flags overwrite these entries later.
    for (const auto& [key, value] : doc.items()) o.Sources[key] = path;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SqlitePath(const std::string& database) {
    constexpr std::string_view kSqlite = "sqlite:";
    // The prefix alone names no file and is refused; sqlite:game.db gives game.db.
    if (database.size() <= kSqlite.size() || database.compare(0, kSqlite.size(), kSqlite) != 0) return std::nullopt;
    return database.substr(kSqlite.size());
}

namespace {

// What the command line gives, before the settings file is read.
struct Flags {
    // Numbers are kept as texts here so that SetInt judges them, with the same ranges as for the
    // file.
    std::string Config, Listen, Database, ReceiptKey, TlsCert, TlsKey, TokenFile, Threads, RateAddress, RatePlayer,
        DatabaseTimeout, TitleId, PackageName, BackupFile, LogLevel, IoThreads, MaxConnections, MaxConnectionsPerAddress,
        KeepAlive, Retention, WebRoot;
    std::vector<std::string> Proxies, ServerNames, MetricsAddresses;
    bool PlainHttp = false, NoRateLimits = false;
};

// The flags and the settings-file key each one sets.
void DefineFlags(CLI::App& app, Flags& f, CLI::App*& backup, std::vector<std::pair<CLI::Option*, std::string>>& keys) {
    app.name("vantorel-server");
    app.description(
        "Serves the Vantorel game backend (login, display names, player data, statistics,\n"
        "leaderboards, purchase validation, remote values and analytics) over HTTP/1.1\n"
        "with JSON bodies. The API is under /v1; GET /v1/health answers {\"status\":\"ok\"}.");
    cmdline::Style(app);
    cmdline::SetUsage(app,
                      "vantorel-server [OPTIONS]\n"
                      "  or:  vantorel-server backup [--config FILE] [--db sqlite:PATH] FILE");
    // A flag's value (a text, or a list for a flag that may be repeated) and its key.
    const auto add = [&](const char* flag, auto& target, const char* key, const char* value, const std::string& help) {
        // target is bound by reference and filled during the parse, so it must still exist then.
        // Option and key are paired so that ParseServerOptions can tell which flag set which key.
        auto* option = app.add_option(flag, target, help)->type_name(value);
        if (*key) keys.emplace_back(option, key);
        return option;
    };
    // Added directly, as it names the settings file and has no key of its own there.
    app.add_option("--config", f.Config, "read settings from a JSON file first (flags win)")->type_name("FILE");
    add("--listen", f.Listen, "listen", "HOST:PORT", "where to listen (default 127.0.0.1:8080; port 0: any)");
    add("--db", f.Database, "db", "DATABASE",
        "the database: sqlite:PATH (default sqlite:vantorel-server.sqlite3) or\n"
        "postgresql://USER@HOST:PORT/DB, which several servers share; its password comes\n"
        "from PGPASSWORD or a password file (PGPASSFILE), never from the command line");
    add("--db-timeout-ms", f.DatabaseTimeout, "db_timeout_ms", "N",
        "PostgreSQL: the longest a statement or a connection may take before the\n"
        "request answers 503 (default 5000)");
    add("--receipt-key", f.ReceiptKey, "receipt_key", "FILE",
        "the store's public key that signs purchase receipts (base64 of the DER key, or PEM)");
    add("--tls-cert", f.TlsCert, "tls_cert", "FILE", "serve HTTPS with this certificate (PEM) ...");
    add("--tls-key", f.TlsKey, "tls_key", "FILE", "... and its private key (PEM)");
    // A switch without a value, so it does not go through add and is paired with its key by hand.
    keys.emplace_back(app.add_flag("--allow-plain-http", f.PlainHttp,
                                   "serve plain HTTP beyond the loopback address (behind a TLS proxy only)"),
                      "allow_plain_http");
    add("--operator-token-file", f.TokenFile, "operator_token_file", "FILE",
        "the operator's token (one line, at least 16 characters, a file no other user\n"
        "may read); without it (or the service's operator-token credential) the\n"
        "operator endpoints are off");
    add("--web-root", f.WebRoot, "web_root", "DIR", "serve the browser game (the site scripts/web.sh builds) at /play/");
    add("--trusted-proxy", f.Proxies, "trusted_proxies", "ADDR",
        "a reverse proxy (IP address; may be repeated) whose X-Forwarded-For names\n"
        "the client for limits and logs");
    add("--threads", f.Threads, "threads", "N", "requests served at once (default 16)");
    add("--io-threads", f.IoThreads, "io_threads", "N", "threads reading and writing the connections (default 2)");
    add("--max-connections", f.MaxConnections, "max_connections", "N", "open connections at most (default 20000)");
    add("--max-connections-per-address", f.MaxConnectionsPerAddress, "max_connections_per_address", "N",
        "open connections from one address at most (default 256; trusted proxies\n"
        "are exempt)");
    add("--analytics-retention-days", f.Retention, "analytics_retention_days", "N",
        "analytics reports older than N days are deleted (default 90; 0 keeps them);\n"
        "the console's daily figures stay");
    add("--keep-alive-seconds", f.KeepAlive, "keep_alive_seconds", "N",
        "an idle connection is closed after N seconds (default 5)");
    add("--server-name", f.ServerNames, "server_names", "NAME",
        "a host name the server answers for (may be repeated); other names in\n"
        "Host are refused (on loopback always)");
    add("--title-id", f.TitleId, "title_id", "ID", "the title that logins must name (default vantorel-local)");
    add("--package-name", f.PackageName, "package_name", "NAME",
        "the app that receipts must name (default org.vantorel.trainer)");
    add("--rate-limit-address", f.RateAddress, "rate_limit_address", "N",
        "requests a second from one address (default 50, bursts of 4 seconds' worth);\n"
        "0 turns the limit off");
    add("--rate-limit-player", f.RatePlayer, "rate_limit_player", "N",
        "requests a second from one player (default 20, bursts of 3 seconds' worth);\n"
        "0 turns the limit off");
    add("--metrics-address", f.MetricsAddresses, "metrics_addresses", "ADDR",
        "a peer (IP address; may be repeated) that may read GET /metrics, in\n"
        "place of the default 127.0.0.1 and ::1");
    add("--log-level", f.LogLevel, "log_level", "LEVEL",
        "debug, info (the default), warning or error; health, readiness and metrics\n"
        "calls are logged at debug");
    // Has no pair in keys, since it sets two settings; ParseServerOptions records its sources
    // itself.
    app.add_flag("--no-rate-limits", f.NoRateLimits,
                 "both limits off, for load tests on one machine (failed logins and logins per\n"
                 "account stay limited)");
    backup = app.add_subcommand("backup",
                                "write a consistent copy of the sqlite: database to FILE (a new file), also\n"
                                "while the server runs");
    backup->add_option("FILE", f.BackupFile, "the copy to write")->required();
    // Lets options of the main program follow the subcommand, as in backup --db sqlite:PATH FILE.
    backup->fallthrough();
    backup->allow_extras();
    app.footer(
        "Logs are JSON lines on standard error. SIGTERM or SIGINT stops the server after the\n"
        "requests in flight. At start the server logs which source (a flag, the settings\n"
        "file or the default) set each setting.");
}

// The command line with its flags defined, for the parser and the list of options.
struct CommandLine {
    // The body runs after the members below are set up, so backup's nullptr does not overwrite the
    // pointer stored here. The options in app refer to members of f, and keys points into app, so
    // they are held together in one object.
    CommandLine() { DefineFlags(app, f, backup, keys); }
    CLI::App app;
    Flags f;
    CLI::App* backup = nullptr;
    std::vector<std::pair<CLI::Option*, std::string>> keys;
};

}  // namespace

// Builds the flags without parsing anything, so the list comes from the same definitions as the
// parser's.
std::vector<std::string> ServerLongOptions() { return cmdline::LongOptions(CommandLine().app); }

Outcome<ServerOptions> ParseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    o.Backend.SyncEveryCommit = true;
    o.Api.AllowPlainHttp = false;
    CommandLine line;
    CLI::App& app = line.app;
    const Flags& f = line.f;
    CLI::App* backup = line.backup;
    const auto& keys = line.keys;
    const auto parsed = cmdline::Parse(app, args);
    switch (parsed.What) {
        case cmdline::Parsed::Kind::Help:
            // Help and version return before the settings file is read, so a broken file does not
            // get in their way.
            o.What = ServerOptions::Command::Help;
            o.HelpText = parsed.Text;
            return o;
        case cmdline::Parsed::Kind::Version:
            o.What = ServerOptions::Command::Version;
            return o;
        case cmdline::Parsed::Kind::UsageError:
            return Bad(parsed.Text);
        case cmdline::Parsed::Kind::Run:
            break;
    }
    if (backup->parsed()) {
        // The flow goes on, for a backup still needs the database named by the file or --db.
        o.What = ServerOptions::Command::Backup;
        o.BackupFile = f.BackupFile;
    }
    // The settings file first, so that flags win.
    if (!f.Config.empty()) {
        o.ConfigFile = f.Config;
        if (auto problem = ApplyFile(o, f.Config)) return *problem;
    }
    // Asks whether the flag was on the command line, so one left out cannot wipe the file's value
    // with its empty text.
    const auto given = [&](const char* flag) { return app.count(flag) > 0; };
    std::optional<ServiceError> problem;
    // Keeps the first problem and lets the remaining flags run. With --threads 1 and --io-threads
    // 99 both are out of range, and the message is about --threads, which is looked at first here
    // whatever the order typed.
    const auto set = [&](std::optional<ServiceError> p) {
        if (!problem) problem = std::move(p);
    };
    if (given("--listen")) set(SetListen(o, f.Listen));
    if (given("--db")) o.Database = f.Database;
    if (given("--receipt-key")) o.ReceiptKeyFile = f.ReceiptKey;
    if (given("--tls-cert")) o.Api.TlsCertFile = f.TlsCert;
    if (given("--tls-key")) o.Api.TlsKeyFile = f.TlsKey;
    if (given("--operator-token-file")) o.OperatorTokenFile = f.TokenFile;
    if (given("--web-root")) o.WebRoot = f.WebRoot;
    // The flag can only turn this on; without it the file's value stands.
    if (f.PlainHttp) o.Api.AllowPlainHttp = true;
    if (given("--threads")) set(SetInt(o.Api.Threads, "--threads", f.Threads, 2, 256));
    if (given("--io-threads")) set(SetInt(o.Api.IoThreads, "--io-threads", f.IoThreads, 1, 64));
    if (given("--max-connections"))
        set(SetInt(o.Api.MaxConnections, "--max-connections", f.MaxConnections, 1, 1000000));
    if (given("--max-connections-per-address"))
        set(SetInt(o.Api.MaxConnectionsPerAddress, "--max-connections-per-address", f.MaxConnectionsPerAddress, 1,
                   1000000));
    if (given("--rate-limit-address"))
        set(SetRate(o.Api.AddressPerSecond, o.Api.AddressBurst, kAddressBurstRatio, "--rate-limit-address",
                    f.RateAddress));
    if (given("--rate-limit-player"))
        set(SetRate(o.Api.PlayerPerSecond, o.Api.PlayerBurst, kPlayerBurstRatio, "--rate-limit-player", f.RatePlayer));
    // Comes after the file and the two rate flags, so its zeros win over their rates.
    if (f.NoRateLimits) {
        o.Api.AccountCreationsPerMinute = 0;
        o.Api.AddressPerSecond = o.Api.AddressBurst = 0;
        o.Api.PlayerPerSecond = o.Api.PlayerBurst = 0;
        o.Sources["rate_limit_address"] = o.Sources["rate_limit_player"] = "--no-rate-limits";
    }
    // Appended to the file's list, as the server names are below; --metrics-address instead
    // replaces its list.
    for (const auto& proxy : f.Proxies) o.Api.TrustedProxies.push_back(proxy);
    if (given("--analytics-retention-days"))
        set(SetInt(o.AnalyticsRetentionDays, "--analytics-retention-days", f.Retention, 0, 100000));
    if (given("--keep-alive-seconds"))
        set(SetInt(o.Api.KeepAliveSeconds, "--keep-alive-seconds", f.KeepAlive, 1, 3600));
    for (const auto& name : f.ServerNames) o.Api.ServerNames.push_back(name);
    if (given("--db-timeout-ms")) set(SetInt(o.DatabaseTimeoutMs, "--db-timeout-ms", f.DatabaseTimeout, 100, 600000));
    if (given("--title-id")) o.Backend.TitleId = f.TitleId;
    if (given("--log-level")) o.LogLevel = f.LogLevel;
    if (given("--metrics-address")) o.Api.MetricsAddresses = f.MetricsAddresses;
    if (given("--package-name")) o.Backend.PackageName = f.PackageName;
    if (problem) return *problem;
    for (const auto& [option, key] : keys) {
        if (option->count() == 0) continue;
        // An empty source means the file did not set the key, as [] has just created the entry. If
        // server.json lists proxies too, --trusted-proxy gives "server.json and --trusted-proxy";
        // for keys other than these two lists the flag's name replaces the file's.
        std::string& source = o.Sources[key];
        // A list from both adds the flags' entries to the file's.
        source = (key == "trusted_proxies" || key == "server_names") && !source.empty() ? source + " and " + option->get_name() : option->get_name();
    }

    // Decided on the merged value, so file and flag are treated alike. A PostgreSQL address is
    // passed on whole, for sqlite: the path is cut out, and a text of neither form is refused.
    if (o.Database.starts_with("postgresql://") || o.Database.starts_with("postgres://")) {
        if (o.What == ServerOptions::Command::Backup)
            return Bad("backup copies a sqlite: database; back up PostgreSQL with pg_dump");
        o.PostgresConninfo = o.Database;
    } else {
        const auto path = SqlitePath(o.Database);
        if (!path) return Bad("--db takes sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
        o.Backend.DatabasePath = *path;
    }
    if (!LogLevelNamed(o.LogLevel)) return Bad("--log-level takes debug, info, warning or error");
    for (const auto& peer : o.Api.MetricsAddresses)
        if (!IsIpAddress(peer)) return Bad("A metrics address must be an IP address, not \"" + peer + "\"");
    for (const auto& proxy : o.Api.TrustedProxies)
        if (!IsIpAddress(proxy)) return Bad("A trusted proxy must be an IP address, not \"" + proxy + "\"");
    // A backup stops here, before the receipt key and operator token, so it works where those
    // files cannot be read. Its Sources lack the untouched keys, which SettingSources makes up
    // for.
    if (o.What == ServerOptions::Command::Backup) return o;
    if (!o.ReceiptKeyFile.empty()) {
        auto key = ReadWholeFile(o.ReceiptKeyFile);
        if (!key) return Bad("Cannot read the receipt key file " + o.ReceiptKeyFile);
        o.Backend.GooglePlayPublicKey = *key;
    }
    // Without a file named, the token systemd hands over (LoadCredential).
    if (o.OperatorTokenFile.empty())
        if (const char* credentials = std::getenv("CREDENTIALS_DIRECTORY")) {
            const auto file = std::filesystem::path(credentials) / "operator-token";
            std::error_code ec;
            // The overload with an error code does not throw; a failed look counts as no token
            // file.
            if (std::filesystem::exists(file, ec)) {
                o.OperatorTokenFile = file.string();
                o.Sources["operator_token_file"] = "credential operator-token";
            }
        }
    if (!o.OperatorTokenFile.empty()) {
        // A credential file goes through the same checks as a named one.
        auto token = ReadTokenFile(o.OperatorTokenFile, o.Warnings);
        if (!token) return token.Error();
        o.Api.OperatorToken = token.Value();
    }
    // Fills the gaps last, so only keys that neither file, flag nor credential has set are called
    // default.
    for (const char* key : kSettingKeys)
        if (o.Sources.count(key) == 0) o.Sources[key] = "default";
    // Follows the thread count within 2 to 8: 4 threads give 4, and 16 give 8.
    o.Backend.ReadConnections = std::clamp(o.Api.Threads, 2, 8);
    o.Backend.NameSkeleton = NameSkeleton;
    // Done at the end, so names from the file and from flags both pass through HostName.
    for (auto& name : o.Api.ServerNames) name = HostName(name);
    return o;
}

Outcome<std::string> ReadTokenFile(const std::string& path, std::vector<std::string>& warnings) {
    struct stat info {};
    // The mode is looked at before the contents, so a file open to others is refused unread.
    if (::stat(path.c_str(), &info) != 0) return Bad("Cannot read the operator token file " + path);
    // As a private key's: a token others can read is everyone's.
    if (info.st_mode & (S_IROTH | S_IWOTH))
        return Bad("The operator token file " + path + " is open to every user: chmod 600 it, or hand it over "
                   "with systemd's LoadCredential");
    // Mode 0644 is refused above, 0640 passes with this warning and 0600 passes silently.
    if (info.st_mode & (S_IRGRP | S_IWGRP))
        warnings.push_back("The operator token file " + path + " is open to its group; chmod 600 it");
    auto text = ReadWholeFile(path);
    if (!text) return Bad("Cannot read the operator token file " + path);
    std::string token(TrimSpace(*text));
    // Applied to the trimmed text: 15 bytes fail and 16 pass, and a blank or line break still
    // inside means more than one word.
    if (token.size() < 16 || token.find_first_of(" \t\r\n") != std::string::npos)
        return Bad("The operator token must be one word of at least 16 characters");
    return token;
}

std::vector<std::pair<std::string, std::string>> SettingSources(const ServerOptions& options) {
    std::vector<std::pair<std::string, std::string>> sources;
    // The order is that of kSettingKeys, not the map's, and a key without an entry is listed as
    // default without being added to the map.
    for (const char* key : kSettingKeys) {
        const auto found = options.Sources.find(key);
        sources.emplace_back(key, found == options.Sources.end() ? "default" : found->second);
    }
    return sources;
}

// Names the settings in which two parsed options differ, in the order of the calls below. Rate
// limits and log level are not compared: RateLimiter::SetRate and ServerLog::SetLevel take new
// ones while the program runs.
std::vector<std::string> SettingsNeedingRestart(const ServerOptions& a, const ServerOptions& b) {
    std::vector<std::string> keys;
    const auto differ = [&](const char* key, const auto& x, const auto& y) {
        if (!(x == y)) keys.push_back(key);
    };
    // Host and port are tied into one comparison, so a change in either or both adds the key once.
    differ("listen", std::tie(a.Api.Host, a.Api.Port), std::tie(b.Api.Host, b.Api.Port));
    differ("db", a.Database, b.Database);
    differ("db_timeout_ms", a.DatabaseTimeoutMs, b.DatabaseTimeoutMs);
    differ("allow_plain_http", a.Api.AllowPlainHttp, b.Api.AllowPlainHttp);
    // Compares the key's text, so a file rewritten under the same path shows up as a change.
    differ("receipt_key", a.Backend.GooglePlayPublicKey, b.Backend.GooglePlayPublicKey);
    differ("title_id", a.Backend.TitleId, b.Backend.TitleId);
    differ("package_name", a.Backend.PackageName, b.Backend.PackageName);
    differ("products", a.Backend.ProductIds, b.Backend.ProductIds);
    differ("statistics", a.Backend.Statistics, b.Backend.Statistics);
    differ("trusted_proxies", a.Api.TrustedProxies, b.Api.TrustedProxies);
    differ("metrics_addresses", a.Api.MetricsAddresses, b.Api.MetricsAddresses);
    differ("threads", a.Api.Threads, b.Api.Threads);
    differ("io_threads", a.Api.IoThreads, b.Api.IoThreads);
    differ("max_connections", a.Api.MaxConnections, b.Api.MaxConnections);
    differ("max_connections_per_address", a.Api.MaxConnectionsPerAddress, b.Api.MaxConnectionsPerAddress);
    differ("session_idle_minutes", a.Backend.SessionIdleTimeout, b.Backend.SessionIdleTimeout);
    differ("max_body_bytes", a.Api.MaxBodyBytes, b.Api.MaxBodyBytes);
    differ("sync_every_commit", a.Backend.SyncEveryCommit, b.Backend.SyncEveryCommit);
    return keys;
}

}  // namespace server::http
