#include "server/http/ServerOptions.h"

#include <sys/stat.h>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "contract/TextRules.h"

namespace server::http {
namespace {

using Json = nlohmann::json;

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ServiceError Bad(const std::string& message) { return Fail(ErrorCode::InvalidRequest, message); }

std::optional<ServiceError> SetListen(ServerOptions& o, const std::string& value) {
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return Bad("--listen takes HOST:PORT, e.g. 127.0.0.1:8080");
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = -1;
    const std::string portText = value.substr(colon + 1);
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535)
        return Bad("--listen takes a port from 0 to 65535");
    o.Api.Host = host;
    o.Api.Port = port;
    return std::nullopt;
}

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
    int n = 0;
    if (auto problem = SetInt(n, flag, value, 0, 10'000'000)) return problem;
    perSecond = n;
    burst = n * burstRatio;
    return std::nullopt;
}

// The default bursts: 4 seconds' worth per address, 3 per player.
constexpr double kAddressBurstRatio = 4;
constexpr double kPlayerBurstRatio = 3;

std::optional<ServiceError> ApplyFile(ServerOptions& o, const std::string& path) {
    const auto text = ReadWholeFile(path);
    if (!text) return Bad("Cannot read the settings file " + path);
    const Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Bad("The settings file " + path + " is not a JSON object");
    // A misspelt key would otherwise leave its setting at the default unseen
    // (a second host serving another title, a proxy not trusted).
    static const std::set<std::string> kKeys = {"listen",
                                                "db",
                                                "receipt_key",
                                                "tls_cert",
                                                "tls_key",
                                                "operator_token_file",
                                                "title_id",
                                                "package_name",
                                                "products",
                                                "statistics",
                                                "timed_boards",
                                                "trusted_proxies",
                                                "threads",
                                                "io_threads",
                                                "max_connections",
                                                "max_connections_per_address",
                                                "session_idle_minutes",
                                                "max_body_bytes",
                                                "db_timeout_ms",
                                                "allow_plain_http",
                                                "sync_every_commit",
                                                "rate_limit_address",
                                                "rate_limit_player"};
    for (const auto& [key, value] : doc.items())
        if (kKeys.count(key) == 0) return Bad("Settings: unknown key \"" + key + "\" in " + path);
    auto text_of = [&](const char* key, std::string& target) -> std::optional<ServiceError> {
        if (!doc.contains(key)) return std::nullopt;
        if (!doc[key].is_string()) return Bad(std::string("Settings: \"") + key + "\" must be a text");
        target = doc[key].get<std::string>();
        return std::nullopt;
    };
    auto int_of = [&](const char* key, int& target, int low, int high) -> std::optional<ServiceError> {
        if (!doc.contains(key)) return std::nullopt;
        if (!doc[key].is_number_integer()) return Bad(std::string("Settings: \"") + key + "\" must be a number");
        return SetInt(target, std::string("Settings: \"") + key + "\"", std::to_string(doc[key].get<long long>()), low,
                      high);
    };
    auto list_of = [&](const char* key, std::vector<std::string>& target) -> std::optional<ServiceError> {
        if (!doc.contains(key)) return std::nullopt;
        if (!doc[key].is_array()) return Bad(std::string("Settings: \"") + key + "\" must be a list of texts");
        target.clear();
        for (const auto& item : doc[key]) {
            if (!item.is_string()) return Bad(std::string("Settings: \"") + key + "\" must be a list of texts");
            target.push_back(item.get<std::string>());
        }
        return std::nullopt;
    };
    std::string listen;
    int idleMinutes = static_cast<int>(o.Backend.SessionIdleTimeout.count() / 60);
    int maxBody = static_cast<int>(o.Api.MaxBodyBytes);
    for (auto problem :
         {text_of("listen", listen), text_of("db", o.Database), text_of("receipt_key", o.ReceiptKeyFile),
          text_of("tls_cert", o.Api.TlsCertFile), text_of("tls_key", o.Api.TlsKeyFile),
          text_of("operator_token_file", o.OperatorTokenFile), text_of("title_id", o.Backend.TitleId),
          text_of("package_name", o.Backend.PackageName), list_of("products", o.Backend.ProductIds),
          list_of("statistics", o.Backend.Statistics), list_of("trusted_proxies", o.Api.TrustedProxies),
          int_of("threads", o.Api.Threads, 2, 256), int_of("io_threads", o.Api.IoThreads, 1, 64),
          int_of("max_connections", o.Api.MaxConnections, 1, 1000000),
          int_of("max_connections_per_address", o.Api.MaxConnectionsPerAddress, 1, 1000000), int_of("session_idle_minutes", idleMinutes, 1, 60 * 24 * 365),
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
        o.Backend.TimedBoards.clear();
        for (const auto& [board, seconds] : boards.items()) {
            if (!seconds.is_number_integer() || seconds.get<long long>() < 10 || seconds.get<long long>() > 86400)
                return Bad("Settings: \"timed_boards\" must give each board 10 to 86400 seconds of play");
            o.Backend.TimedBoards[board] = seconds.get<int>();
        }
    }
    if (!listen.empty())
        if (auto problem = SetListen(o, listen)) return problem;
    o.Backend.SessionIdleTimeout = std::chrono::minutes(idleMinutes);
    o.Api.MaxBodyBytes = static_cast<std::size_t>(maxBody);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SqlitePath(const std::string& database) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (database.size() <= kSqlite.size() || database.compare(0, kSqlite.size(), kSqlite) != 0) return std::nullopt;
    return database.substr(kSqlite.size());
}

std::string ServerUsage() {
    return R"(Usage: vantorel-server [OPTIONS]
       vantorel-server backup --db sqlite:PATH FILE

Serves the Vantorel game backend (login, display names, player data, statistics,
leaderboards, purchase validation, remote values and analytics) over HTTP/1.1
with JSON bodies. The API is under /v1; GET /v1/health answers {"status":"ok"}.

Options:
  --config FILE              read settings from a JSON file first (flags win)
  --listen HOST:PORT         where to listen (default 127.0.0.1:8080; port 0: any)
  --db sqlite:PATH           the database (default sqlite:vantorel-server.sqlite3)
  --db postgresql://USER@HOST:PORT/DB
                             a PostgreSQL database that several servers share; the
                             password comes from PGPASSWORD or a password file
                             (PGPASSFILE), never from the command line
  --db-timeout-ms N          PostgreSQL: the longest a statement or a connection may
                             take before the request answers 503 (default 5000)
  --receipt-key FILE         the store's public key that signs purchase receipts
                             (base64 of the DER key, or PEM)
  --tls-cert FILE            serve HTTPS with this certificate (PEM) ...
  --tls-key FILE             ... and its private key (PEM)
  --allow-plain-http         serve plain HTTP beyond the loopback address (behind a
                             TLS proxy only)
  --operator-token-file FILE the operator's token (one line, at least 16
                             characters); without it the operator endpoints are off
  --trusted-proxy ADDR       a reverse proxy (IP address; may be repeated) whose
                             X-Forwarded-For names the client for limits and logs
  --threads N                requests served at once (default 16)
  --io-threads N             threads reading and writing the connections (default 2)
  --max-connections N        open connections at most (default 20000)
  --max-connections-per-address N
                             open connections from one address at most (default 256;
                             trusted proxies are exempt)
  --title-id ID              the title that logins must name (default vantorel-local)
  --package-name NAME        the app that receipts must name (default org.vantorel.trainer)
  --rate-limit-address N     requests a second from one address (default 50, bursts
                             of 4 seconds' worth); 0 turns the limit off
  --rate-limit-player N      requests a second from one player (default 20, bursts of
                             3 seconds' worth); 0 turns the limit off
  --no-rate-limits           both limits off, for load tests on one machine (failed
                             logins and logins per account stay limited)
  --help                     show this text
  --version                  show the version

Commands:
  backup --db sqlite:PATH FILE
                             write a consistent copy of the database to FILE (a new
                             file), also while the server runs

Logs are JSON lines on standard error. SIGTERM or SIGINT stops the server after the
requests in flight.
)";
}

Outcome<ServerOptions> ParseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    o.Backend.SyncEveryCommit = true;
    o.Api.AllowPlainHttp = false;
    std::size_t first = 0;
    if (!args.empty() && args[0] == "backup") {
        o.What = ServerOptions::Command::Backup;
        first = 1;
    }
    // The settings file first, wherever it stands, so that flags win.
    for (std::size_t i = first; i < args.size(); ++i)
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) return Bad("--config needs a file");
            if (auto problem = ApplyFile(o, args[i + 1])) return *problem;
        }
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        auto needs = [&](std::string& target) -> std::optional<ServiceError> {
            auto v = value();
            if (!v) return Bad(flag + " needs a value");
            target = *v;
            return std::nullopt;
        };
        std::optional<ServiceError> problem;
        std::string text;
        if (flag == "--help" || flag == "-h") {
            o.What = ServerOptions::Command::Help;
            return o;
        } else if (flag == "--version") {
            o.What = ServerOptions::Command::Version;
            return o;
        } else if (flag == "--config") {
            ++i;
        } else if (flag == "--listen") {
            problem = needs(text);
            if (!problem) problem = SetListen(o, text);
        } else if (flag == "--db") {
            problem = needs(o.Database);
        } else if (flag == "--receipt-key") {
            problem = needs(o.ReceiptKeyFile);
        } else if (flag == "--tls-cert") {
            problem = needs(o.Api.TlsCertFile);
        } else if (flag == "--tls-key") {
            problem = needs(o.Api.TlsKeyFile);
        } else if (flag == "--operator-token-file") {
            problem = needs(o.OperatorTokenFile);
        } else if (flag == "--allow-plain-http") {
            o.Api.AllowPlainHttp = true;
        } else if (flag == "--threads") {
            problem = needs(text);
            if (!problem) problem = SetInt(o.Api.Threads, flag, text, 2, 256);
        } else if (flag == "--io-threads") {
            problem = needs(text);
            if (!problem) problem = SetInt(o.Api.IoThreads, flag, text, 1, 64);
        } else if (flag == "--max-connections") {
            problem = needs(text);
            if (!problem) problem = SetInt(o.Api.MaxConnections, flag, text, 1, 1000000);
        } else if (flag == "--max-connections-per-address") {
            problem = needs(text);
            if (!problem) problem = SetInt(o.Api.MaxConnectionsPerAddress, flag, text, 1, 1000000);
        } else if (flag == "--rate-limit-address") {
            problem = needs(text);
            if (!problem) problem = SetRate(o.Api.AddressPerSecond, o.Api.AddressBurst, kAddressBurstRatio, flag, text);
        } else if (flag == "--rate-limit-player") {
            problem = needs(text);
            if (!problem) problem = SetRate(o.Api.PlayerPerSecond, o.Api.PlayerBurst, kPlayerBurstRatio, flag, text);
        } else if (flag == "--no-rate-limits") {
            o.Api.AddressPerSecond = o.Api.AddressBurst = 0;
            o.Api.PlayerPerSecond = o.Api.PlayerBurst = 0;
        } else if (flag == "--trusted-proxy") {
            problem = needs(text);
            if (!problem) o.Api.TrustedProxies.push_back(text);
        } else if (flag == "--db-timeout-ms") {
            problem = needs(text);
            if (!problem) problem = SetInt(o.DatabaseTimeoutMs, flag, text, 100, 600000);
        } else if (flag == "--title-id") {
            problem = needs(o.Backend.TitleId);
        } else if (flag == "--package-name") {
            problem = needs(o.Backend.PackageName);
        } else if (o.What == ServerOptions::Command::Backup && o.BackupFile.empty() && !flag.starts_with("-")) {
            o.BackupFile = flag;
        } else {
            problem = Bad("Unknown option " + flag + " (see --help)");
        }
        if (problem) return *problem;
    }
    if (o.Database.starts_with("postgresql://") || o.Database.starts_with("postgres://")) {
        if (o.What == ServerOptions::Command::Backup)
            return Bad("backup copies a sqlite: database; back up PostgreSQL with pg_dump");
        o.PostgresConninfo = o.Database;
    } else {
        const auto path = SqlitePath(o.Database);
        if (!path) return Bad("--db takes sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE");
        o.Backend.DatabasePath = *path;
    }
    for (const auto& proxy : o.Api.TrustedProxies)
        if (!IsIpAddress(proxy)) return Bad("A trusted proxy must be an IP address, not \"" + proxy + "\"");
    if (o.What == ServerOptions::Command::Backup) {
        if (o.BackupFile.empty()) return Bad("backup needs the file to write");
        return o;
    }
    if (!o.ReceiptKeyFile.empty()) {
        auto key = ReadWholeFile(o.ReceiptKeyFile);
        if (!key) return Bad("Cannot read the receipt key file " + o.ReceiptKeyFile);
        o.Backend.GooglePlayPublicKey = *key;
    }
    if (!o.OperatorTokenFile.empty()) {
        auto token = ReadWholeFile(o.OperatorTokenFile);
        if (!token) return Bad("Cannot read the operator token file " + o.OperatorTokenFile);
        o.Api.OperatorToken = std::string(TrimSpace(*token));
        if (o.Api.OperatorToken.size() < 16 || o.Api.OperatorToken.find_first_of(" \t\r\n") != std::string::npos)
            return Bad("The operator token must be one word of at least 16 characters");
    }
    o.Backend.ReadConnections = std::clamp(o.Api.Threads, 2, 8);
    return o;
}

}  // namespace server::http
