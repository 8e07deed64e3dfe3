#pragma once
// The vantorel-server program's settings: a JSON settings file (--config) and
// command-line flags, flags winning; each setting remembers which set it. Secrets (the operator token, the receipt
// key) are read from files named here, never given on the command line.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contract/BackendSettings.h"
#include "contract/Outcome.h"
#include "server/http/ApiServer.h"

namespace server::http {

struct ServerOptions {
    enum class Command { Serve, Backup, Help, Version };
    Command What = Command::Serve;
    std::string Database = "sqlite:vantorel-server.sqlite3";
    // A postgresql:// database (empty: the SQLite file of Backend.DatabasePath).
    std::string PostgresConninfo;
    // PostgreSQL: the longest a statement (or opening a connection) may take
    // before the request answers 503 unavailable.
    int DatabaseTimeoutMs = 5000;
    int AnalyticsRetentionDays = 90;  // analytics reports older than this are deleted; 0 keeps them
    std::string BackupFile;  // Backup: where the copy goes
    std::string ReceiptKeyFile;
    std::string OperatorTokenFile;
    std::string WebRoot;  // the browser game's site, served at /play/ (empty: none)
    ApiSettings Api;
    BackendSettings Backend;
    std::string LogLevel = "info";
    std::string ConfigFile;  // the --config file, if any
    std::string HelpText;    // Help: what to print
    // Settings-file key -> what set it: a flag ("--listen"), the settings file's
    // path, "credential operator-token" or "default".
    std::map<std::string, std::string> Sources;
    std::vector<std::string> Warnings;  // for the start-up log
};

// Parses argv (argv[0] is skipped). Files are read: the settings file, the
// receipt key and the operator token.
Outcome<ServerOptions> ParseServerOptions(const std::vector<std::string>& args);

// The settings a reload cannot change that differ between a and b (their keys).
std::vector<std::string> SettingsNeedingRestart(const ServerOptions& a, const ServerOptions& b);

// Every setting's key with its source, in a fixed order (the start-up log).
std::vector<std::pair<std::string, std::string>> SettingSources(const ServerOptions& options);

// The operator token in path: refused when other users may read or write the
// file, or when it is not one word of at least 16 characters; a file open to its
// group adds a warning.
Outcome<std::string> ReadTokenFile(const std::string& path, std::vector<std::string>& warnings);

// Every long option the program takes (its help and manual are checked against them).
std::vector<std::string> ServerLongOptions();

// The SQLite file of a "sqlite:PATH" database setting; nullopt for any other form.
std::optional<std::string> SqlitePath(const std::string& database);

}  // namespace server::http
