#pragma once
// The vantorel-server program's settings: a JSON settings file (--config) and
// command-line flags, flags winning. Secrets (the operator token, the receipt
// key) are read from files named here, never given on the command line.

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
    std::string BackupFile;  // Backup: where the copy goes
    std::string ReceiptKeyFile;
    std::string OperatorTokenFile;
    std::string WebRoot;  // the browser game's site, served at /play/ (empty: none)
    ApiSettings Api;
    BackendSettings Backend;
};

// Parses argv (argv[0] is skipped). Files are read: the settings file, the
// receipt key and the operator token.
Outcome<ServerOptions> ParseServerOptions(const std::vector<std::string>& args);

// The SQLite file of a "sqlite:PATH" database setting; nullopt for any other form.
std::optional<std::string> SqlitePath(const std::string& database);

std::string ServerUsage();

}  // namespace server::http
